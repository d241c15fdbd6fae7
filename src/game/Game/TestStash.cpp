/*
 * Links two test-menu entries to one string key in the save container and mirrors each result in
 * an optional label.
 */
#include "game/Game/TestStash.h"

#include "M/Test/MTest.h"
#include "game/Control/StashHelperControlJson.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Text.h"

RT_REGISTER_COMPONENT(TestStash, "TestStash");

void TestStash::Start() {
    // The callbacks outlive this call, so they hold a Ref: after the component is destroyed, Get()
    // returns null and a press does nothing.
    const rt::Ref<TestStash> self(this);
    M::MTest::AddButtonWithText("Stash/Save", [self](const std::string& text) {
        if (TestStash* stash = self.Get()) stash->Save(text);
    });
    M::MTest::AddButtonWithText("Stash/Load", [self](const std::string&) {
        if (TestStash* stash = self.Get()) stash->Load();
    });
}

void TestStash::Save(const std::string& text) {
    // Stored before the label changes, so a throw here leaves the old text showing.
    Quarr::Control::StashHelperControl::Save(TestKey, text);
    if (rt::ui::Text* label = m_saveLabel.Get()) label->SetText(text);
}

void TestStash::Load() {
    const std::string stored = Quarr::Control::StashHelperControl::Load<std::string>(TestKey, "Default");
    if (rt::ui::Text* label = m_loadLabel.Get()) label->SetText(stored);
}
