/*
 * Runs one entry of the test menu through taps on the menu's own widgets. The command first waits
 * for the menu to exist, then checks the path and the text against the entry table, and only then
 * opens the menu, walks the folders, types and taps. The helpers hand back a StepResult, and a
 * stop from one of them ends the command at once. The folder on display is read from
 * M::MTest::navigateString, which tells the walk how far up it has to go.
 */
#include "app/scenario/TestMenuCommand.h"

#include "M/Test/MTest.h"
#include "M/Test/MTestItem.h"
#include "app/scenario/InputCommands.h"
#include "app/scenario/ScenarioRunner.h"
#include "rt/core/GameObject.h"
#include "rt/core/Time.h"
#include "rt/ui/Button.h"
#include "rt/ui/InputField.h"

#include <algorithm>

namespace app {
namespace {

using Type = M::MTest::ActionData::Type;

// In unscaled seconds. The failure message in RunMenu spells out the 30 itself, so change both
// together.
constexpr double kAppearSeconds = 30.0;

// The widget on display for the entry `name` of `type`, or nullptr.
M::MTestItem* FindItem(Type type, const std::string& name) {
    for (M::MTestItem* item : M::MTest::Items()) {
        if (item->actionData && item->actionData->type == type && item->actionData->name == name) return item;
    }
    return nullptr;
}

// A missing item and an item without a button give the same failure, which names the folder on
// display to show where the walk stood.
StepResult TapItem(ScenarioRunner& runner, const ScenarioLine& line, Type type, const std::string& name, const std::string& what) {
    M::MTestItem* item = FindItem(type, name);
    rt::ui::Button* button = item ? item->button.Get() : nullptr;
    if (!button) return runner.Fail(line, "the test menu does not show " + what + " (folder '" + M::MTest::navigateString + "')");
    M::MTest::ScrollIntoView(item);
    return TapControl(runner, line, *button, "the test menu's " + what);
}

StepResult OpenMenu(ScenarioRunner& runner, const ScenarioLine& line) {
    rt::RectTransform* open = M::MTest::instance()->openButtonTrans();
    // An open button that is inactive in the hierarchy counts as none, and the menu is then opened
    // directly.
    rt::ui::Button* button = open && open->gameObject()->activeInHierarchy() ? open->gameObject()->GetComponent<rt::ui::Button>() : nullptr;
    if (button) {
        // The button opens the menu on the release and goes, so it never clicks.
        if (StepResult r = TapControl(runner, line, *button, "the test menu's open button", TapExpect::TapOnly); r.stop) return r;
        if (!M::MTest::IsOpen()) return runner.Fail(line, "the test menu's open button was tapped but the menu did not open");
        return StepResult::Continue();
    }
    M::MTest::Open(); // no open button without --test-menu
    runner.StepFrame();
    return StepResult::Continue();
}

StepResult RunMenu(ScenarioRunner& runner, const ScenarioLine& line) {
    std::string path = line.args[0];
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2); // "Player/ADD Weapon"
    // The game places the menu during start-up.
    const double deadline = rt::Time::unscaledTime() + kAppearSeconds;
    while (!M::MTest::instance()) {
        if (rt::Time::unscaledTime() >= deadline) return runner.Fail(line, "the test menu did not appear within 30 s");
        if (!runner.StepFrame()) return StepResult::Continue(); // the run is ending: no frame will bring it
    }

    // The folder keeps its closing slash, which the name and the walk below rely on: "Player/ADD
    // Weapon" splits into "Player/" and "ADD Weapon".
    const std::string folder = M::MTest::FolderOf(path);
    const std::string name = path.substr(folder.size());
    const auto& entries = M::MTest::Entries(folder);
    // Only ITEM and ITEM_TEXT match, so a path that names a folder or BACK is reported as having
    // no entry.
    auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
        return e->name == name && (e->type == Type::ITEM || e->type == Type::ITEM_TEXT);
    });
    if (entry == entries.end()) return runner.ScriptError(line, "the test menu has no entry '" + path + "'");
    const Type type = (*entry)->type;
    const bool withText = line.args.size() > 1;
    if (withText && type != Type::ITEM_TEXT) return runner.ScriptError(line, "the test-menu entry '" + path + "' takes no text");

    const bool wasOpen = M::MTest::IsOpen();
    if (!wasOpen) {
        if (StepResult r = OpenMenu(runner, line); r.stop) return r;
    }
    // Up to the top folder, then down through the entry's folders.
    for (size_t depth = std::count(M::MTest::navigateString.begin(), M::MTest::navigateString.end(), '/'); depth > 0; --depth) {
        if (StepResult r = TapItem(runner, line, Type::BACK, "BACK", "the BACK entry"); r.stop) return r;
    }
    // For "A/B/" the passes take "A" from 0 and "B" from 2, and end at 4. Without the closing
    // slash find would return npos, start would wrap to 0 and the walk would repeat.
    for (size_t start = 0; start < folder.size();) {
        const size_t slash = folder.find('/', start);
        const std::string segment = folder.substr(start, slash - start);
        if (StepResult r = TapItem(runner, line, Type::FOLDER, segment, "the folder [" + segment + "]"); r.stop) return r;
        start = slash + 1;
    }
    if (withText) {
        M::MTestItem* item = FindItem(type, name);
        M::MTest::ScrollIntoView(item);
        rt::ui::InputField* field = item ? item->input.Get() : nullptr;
        if (!field) return runner.Fail(line, "the test menu does not show the field of '" + path + "'");
        if (StepResult r = TypeInto(runner, line, *field, TextArgument(line, 1), "the field of the test-menu entry '" + path + "'"); r.stop) {
            return r;
        }
    }
    if (StepResult r = TapItem(runner, line, type, name, "the entry '" + path + "'"); r.stop) return r;
    // Asked again because the entry's own action may have closed the menu already. A menu that was
    // open before the command stays open.
    if (!wasOpen && M::MTest::IsOpen()) {
        M::MTest::Close();
        runner.StepFrame();
    }
    return StepResult::Continue();
}

} // namespace

void RegisterTestMenuCommand() { ScenarioRunner::RegisterCommand("menu", &RunMenu); }

} // namespace app
