// Scripted taps on buttons by Class.field: clicked when shown and on top; failed steps and script
// errors otherwise.
#include "RuntimeFixture.h"

#include "app/scenario/InputCommands.h"
#include "app/scenario/Scenario.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/TestMenuCommand.h"
#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/Paths.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Screen.h"
#include "rt/ui/Button.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/Image.h"
#include "rt/ui/InputField.h"

#include <sstream>

namespace {

// A screen with one button field, as the game's screens hold theirs.
class TapScreen : public rt::Behaviour {
public:
    rt::Ref<rt::ui::Button> m_ok;
    rt::Ref<rt::ui::InputField> m_name;
    // Neither a button nor an input field, so that a tap on it can be refused for its type.
    int32_t m_count = 0;
    // The names given to the visitor are the ones a script writes after the dot, so they have to
    // match the texts in the tests below.
    void Reflect(rt::FieldVisitor& v) override {
        v("m_ok", m_ok);
        v("m_name", m_name);
        v("m_count", m_count);
    }
};
RT_REGISTER_COMPONENT(TapScreen, "Test.TapScreen");

class InputCommandsTest : public testing_rt::RuntimeTest {
protected:
    // Builds the canvas after the base class has shut the runtime down, since anything made
    // earlier would not belong to the fresh one. The commands are registered here because Run only
    // parses commands that are available. The click count is not set back, so a second call within
    // one test keeps it.
    void SetUp() override {
        RuntimeTest::SetUp();
        rt::Screen::SetSize(720, 1280);
        app::RegisterInputCommands();
        rt::GameObject* canvasGo = rt::GameObject::CreateUI("Canvas");
        canvasGo->AddComponent<rt::ui::Canvas>();
        canvasGo->AddComponent<rt::ui::CanvasScaler>();
        canvasGo->AddComponent<rt::ui::GraphicRaycaster>();
        screen = canvasGo->AddComponent<TapScreen>();
        // Covers x 100 to 300 and y 100 to 200, so the point 150 150 tapped below lies inside it;
        // the input field starts at y 400, clear of the button.
        button = MakeRect(canvasGo->transform(), {100, 100, 200, 100}, "Ok")->AddComponent<rt::ui::Button>();
        button->AddClickListener([this] { ++clicks; });
        screen->m_ok = button;
        field = MakeRect(canvasGo->transform(), {100, 400, 400, 80}, "Name")->AddComponent<rt::ui::InputField>();
        field->AddSubmitListener([this](const std::string& t) { submitted = t; });
        screen->m_name = field;
        canvas = canvasGo->transform();
    }
    // With both anchors and the pivot at the parent's corner, the anchored position is the
    // rectangle's own corner and the size delta its full size, so the rectangle can be given in
    // plain canvas coordinates.
    static rt::GameObject* MakeRect(rt::Transform* parent, const rt::Rect& r, const std::string& name) {
        rt::GameObject* go = rt::GameObject::CreateUI(name, parent);
        go->rectTransform()->SetAnchorMin({0, 0});
        go->rectTransform()->SetAnchorMax({0, 0});
        go->rectTransform()->SetPivot({0, 0});
        go->rectTransform()->SetAnchoredPosition(r.min());
        go->rectTransform()->SetSizeDelta(r.size());
        // The image gives a tap something to hit: 'Dim' gets no other component here and still
        // covers the button.
        go->AddComponent<rt::ui::Image>();
        return go;
    }
    // Parses and runs a script, one frame per runner step. The result is 0 when the script passes,
    // 1 when a step fails, 2 when a line is wrong in itself, the requested status when the game
    // quits, and -1 when the text does not parse. Both streams are emptied first, so they hold the
    // last run's output only.
    int Run(const std::string& text) {
        app::ScenarioError error;
        auto script = app::ParseScenarioText(text, "t.scn", [](const std::string& c) { return app::ScenarioRunner::IsAvailable(c); }, error);
        EXPECT_TRUE(script) << error.Text();
        if (!script) return -1;
        out.str("");
        err.str("");
        app::ScenarioRunner runner([this] { Frames(1); }, out, err);
        return runner.Run(*script);
    }
    TapScreen* screen = nullptr;
    rt::ui::Button* button = nullptr;
    rt::ui::InputField* field = nullptr;
    rt::Transform* canvas = nullptr;
    int clicks = 0;
    std::string submitted;
    std::ostringstream out, err;
};

TEST_F(InputCommandsTest, TapClicksAShownButtonAndFailsOtherwise) {
    EXPECT_EQ(Run("tap TapScreen.m_ok\n"), 0) << out.str() << err.str();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Run("tap 150 150\n"), 0);
    EXPECT_EQ(clicks, 2);

    // These lines parse, and the fault shows only when the tap looks the field up; it counts as a
    // script error (2), not as a failed step (1).
    EXPECT_EQ(Run("tap TapScreen.m_nope\n"), 2);
    EXPECT_NE(err.str().find("TapScreen has no field 'm_nope'"), std::string::npos) << err.str();
    EXPECT_EQ(Run("tap TapScreen.m_count\n"), 2);
    EXPECT_EQ(Run("tap TapScreen.m_name\n"), 2) << "an input field is not a button";

    button->SetInteractable(false);
    EXPECT_EQ(Run("tap TapScreen.m_ok\n"), 1);
    EXPECT_NE(out.str().find("not interactable"), std::string::npos) << out.str();
    button->SetInteractable(true);

    // Made last under the same canvas and as large as the screen, so it lies over the button. It
    // stays there for the rest of the test.
    MakeRect(canvas, {0, 0, 720, 1280}, "Dim");
    EXPECT_EQ(Run("tap TapScreen.m_ok\n"), 1);
    EXPECT_NE(out.str().find("covered by 'Dim'"), std::string::npos) << out.str();

    // 'Dim' still covers the button, so this also pins which reason is reported first: not shown
    // comes before covered.
    button->gameObject()->SetActive(false);
    EXPECT_EQ(Run("tap TapScreen.m_ok\n"), 1);
    EXPECT_NE(out.str().find("not shown"), std::string::npos) << out.str();
    // An empty reference in an existing button field is a failed step, because the script itself
    // is right.
    screen->m_ok.Reset();
    EXPECT_EQ(Run("tap TapScreen.m_ok\n"), 1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(InputCommandsTest, TypeFillsAndSubmitsAField) {
    field->SetText("old");
    // The quotes keep the two words one argument, and the typed text replaces "old" instead of
    // following it.
    EXPECT_EQ(Run("type TapScreen.m_name \"Ann Lee\"\n"), 0) << out.str() << err.str();
    EXPECT_EQ(submitted, "Ann Lee");
    EXPECT_EQ(field->text(), "Ann Lee");
    EXPECT_FALSE(field->isFocused());
}

} // namespace

namespace {

// The game asking to quit (a start-up that cannot load its data) ends a script at once, whatever
// command waits: no frame runs after the request, and no later line.
TEST_F(InputCommandsTest, AQuitRequestedByTheGameEndsTheScriptWithItsStatus) {
    // The conditions on frame -1 can't hold, so a line that still ran after the quit would print a
    // failed expectation.
    const char* scripts[] = {"frames 1000\nexpect frame == -1\n", "seconds 100\nexpect frame == -1\n",
                             "until frame == -1 max 100\n", "hold 10 10 100\nexpect frame == -1\n"};
    for (const char* text : scripts) {
        Hook(rt::FrameKey::Update, [] {
            // The count reads 3 inside the frame that asks and 4 once that frame is done; a 5
            // afterwards would mean one more frame had run.
            if (rt::Time::frameCount() == 3) rt::App::RequestQuit(7);
        });
        EXPECT_EQ(Run(text), 7) << text << out.str() << err.str();
        EXPECT_EQ(rt::Time::frameCount(), 4) << text << ": the frame of the request ends the run";
        EXPECT_EQ(out.str().find("expectation failed"), std::string::npos) << text;
        // The hook waits for frame 3, so each script needs the clock started over, the previous
        // hook removed and a new canvas.
        TearDown();
        SetUp();
    }
}

// Once the run is ending (a signal, the game's quit) no frame comes any more: every command that
// waits for frames, time or a screen must give up at once instead of spinning.
TEST_F(InputCommandsTest, ARunThatIsEndingEndsEveryWaitingCommandAtOnce) {
    // Without this the `menu` line would not parse, as only available commands are accepted.
    app::RegisterTestMenuCommand();
    const char* scripts[] = {"drag 0 0 10 10 100000000\n", "menu User/SetCoin 5\n", "hold 1 1 80000\n",
                             "seconds 80000\n",           "frames 100000000\n",   "until frame < 0 max 80000\n"};
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        app::ScenarioError error;
        auto script = app::ParseScenarioText(text, "t.scn", [](const std::string& c) { return app::ScenarioRunner::IsAvailable(c); }, error);
        ASSERT_TRUE(script) << error.Text();
        int frames = 0;
        // Built here instead of through Run, because the step callback has to count the frames and
        // ask for the stop itself.
        app::ScenarioRunner runner(
            [this, &frames] {
                ++frames;
                Frames(1);
                rt::App::RequestQuit(0); // the stop arrives during the first frame
            },
            out, err);
        EXPECT_EQ(runner.Run(*script), 0);
        EXPECT_LE(frames, 1);
        // Ends the runtime that was asked to quit, so that the next script does not begin in one
        // that is already ending.
        rt::App::Shutdown();
    }
}

} // namespace
