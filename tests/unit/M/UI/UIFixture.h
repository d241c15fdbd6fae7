#pragma once
// The UI root over the shipped assets (its settings, the alert, confirm and loading templates),
// with small popups and screens made from JSON in the tests. Nothing is written to the assets:
// the shipped settings hold every key the root reads.

#include "RuntimeFixture.h"

#include "M/Core/MXMLProperty.h"
#include "M/Pool/ResourceCache.h"
#include "M/UI/MUIItem.h"
#include "M/UI/MUIManager.h"
#include "rt/core/App.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/core/Template.h"
#include "rt/render/Screen.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_ui {

class UITest : public testing_rt::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        m_savedAssets = rt::Paths::AssetsDir();
        rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR);
        Forget();
        rt::Screen::SetSize(720, 1280);
        rt::App::SetPlaying(true);
        M::MUIManager::IgnoreAlert = false;
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        rt::App::SetPlaying(false);
        Forget();
        M::MUIManager::IgnoreAlert = false;
        rt::Paths::SetAssetsDir(m_savedAssets);
    }
    static void Forget() {
        rt::Resources::UnloadAll();
        ResourceCache::ResetForTests();
        M::MXMLProperty::ResetForTests();
    }

    M::MUIManager* UI() { return M::MUIManager::instance(); }

    // A template from JSON text, kept alive for the test.
    rt::GameObject* Template(const std::string& json) {
        std::shared_ptr<rt::Prefab> prefab = rt::LoadTemplate(json, "test template");
        if (!prefab) return nullptr;
        m_templates.push_back(prefab);
        return prefab->root();
    }
    // A centred 400 × 300 panel with an MUIItem of these fields (a JSON object's members).
    rt::GameObject* Panel(const std::string& name, const std::string& itemFields = "") {
        return Template(R"({"name": ")" + name +
                        R"(", "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [400, 300]},
            "components": [{"type": "M.MUIItem", "fields": {)" + itemFields +
                        R"(}}, {"type": "rt.Image", "fields": {"color": [1, 1, 1, 1]}}]})");
    }

    // Runs frames until `seconds` of unscaled time have passed (the fixed 1/60 s step).
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

private:
    std::filesystem::path m_savedAssets;
    std::vector<std::shared_ptr<rt::Prefab>> m_templates;
};

} // namespace testing_ui
