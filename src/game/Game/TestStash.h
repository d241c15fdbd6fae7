#pragma once
// A debug component for the save container: when it starts it files two test-menu entries that
// take text. "Stash/Save" stores the text under "testKey" in the save container and shows it in
// the save label; "Stash/Load" shows what "testKey" holds ("Default" when nothing) in the load
// label. A save that cannot be read is reported by the menu and nothing is written.
// Template fields: m_saveLabel, m_loadLabel (texts).

#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"

#include <string>

namespace rt::ui {
class Text;
}

class TestStash : public rt::Behaviour {
public:
    static constexpr const char* TestKey = "testKey";

    void Start() override;
    void Reflect(rt::FieldVisitor& v) override {
        v("m_saveLabel", m_saveLabel);
        v("m_loadLabel", m_loadLabel);
    }

    void Save(const std::string& text);
    void Load();

private:
    rt::Ref<rt::ui::Text> m_saveLabel;
    rt::Ref<rt::ui::Text> m_loadLabel;
};
