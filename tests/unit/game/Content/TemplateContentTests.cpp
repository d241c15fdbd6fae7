// The game's shipped templates load, with the components and references the code relies on.
#include "ShippedAssetsFixture.h"

#include "game/Game/Player.h"
#include "game/Model/Gun.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/core/Template.h"
#include "rt/render/Texture.h"

#include <nlohmann/json.hpp>

namespace {

using TemplateContentTest = testing_game::ShippedAssetsTest;

TEST_F(TemplateContentTest, ThePlayerRigHasEverythingItAimsAndShootsWith) {
    // Set up before the load, so that a failed load can quote the last log line as its reason. The
    // check for an empty log matters, because back() on an empty list is undefined.
    rt::LogCapture log;
    auto prefab = rt::Resources::Load<rt::Prefab>("Prefabs/Player/Player");
    ASSERT_TRUE(prefab) << (log.Entries().empty() ? "" : log.Entries().back().text);
    Player* player = prefab->root()->GetComponent<Player>();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->ViewCamera());
    EXPECT_FLOAT_EQ(player->ViewCamera()->fieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(player->AimAlpha(), 0.3f);
}

TEST_F(TemplateContentTest, EveryWeaponOfTheTableHasAGunTemplateNamedAsTheTableSays) {
    std::string text;
    ASSERT_TRUE(rt::ReadFileText(std::filesystem::path(WRECKONING_ASSET_DIR) / "Resources/Database/GameDatabase.json", text));
    const nlohmann::json db = nlohmann::json::parse(text);
    int weapons = 0;
    for (const auto& table : db["tables"]) {
        // The tables are a list, not a map, so the wanted one is found by its name.
        if (table["name"] != "WeaponData") continue;
        for (const auto& row : table["rows"]) {
            const std::string path = row["values"]["prefab"];
            rt::LogCapture log;
            auto prefab = rt::Resources::Load<rt::Prefab>(path);
            ASSERT_TRUE(prefab) << path << ": " << (log.Entries().empty() ? "" : log.Entries().back().text);
            EXPECT_TRUE(prefab->root()->GetComponent<Quarr::Model::Gun>()) << path;
            // Takes the part after the last slash: "Prefabs/Gun/Glock17" gives "Glock17". A path
            // without a slash is compared whole, since npos + 1 is 0.
            EXPECT_EQ(prefab->root()->name(), path.substr(path.rfind('/') + 1)) << "the root is named after its template";
            // The icon is looked up by the root's name, so renaming a template's root means
            // renaming its icon too.
            EXPECT_TRUE(rt::Resources::Load<rt::Texture>("Icons/Gun/" + prefab->root()->name())) << "tools/icons draws its icon";
            ++weapons;
        }
    }
    // Were the table renamed, the loop above would check nothing; the count turns that into a
    // failure.
    EXPECT_GE(weapons, 8);
    int models = 0;
    for (const auto& table : db["tables"]) {
        if (table["name"] != "ModelData") continue;
        for (const auto& row : table["rows"]) {
            auto prefab = rt::Resources::Load<rt::Prefab>(row["values"]["prefab"].get<std::string>());
            ASSERT_TRUE(prefab);
            // Model icons carry the suffix "_icon", weapon icons do not.
            EXPECT_TRUE(rt::Resources::Load<rt::Texture>("Icons/DemolitionModel/" + prefab->root()->name() + "_icon")) << prefab->root()->name();
            ++models;
        }
    }
    EXPECT_GE(models, 10);
    // The names are matched as spelled, the space in "sawed gun" included.
    for (const char* name : {"SPAS12", "Bennelli_M4", "sawed gun"}) EXPECT_TRUE(Quarr::Model::Gun::IsShellByShell(name));
}

} // namespace
