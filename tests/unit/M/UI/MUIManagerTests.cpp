// The UI root: what it builds, the screen containers, popups and their dim, alert and confirm,
// pointer input over the dim, and bad settings or templates.
#include "UIFixture.h"

#include "M/UI/MAlert.h"
#include "M/UI/MConfirm.h"
#include "M/UI/MCurtain.h"
#include "M/UI/MDim.h"
#include "kits/gesture/FullscreenInputLayer.h"
#include "kits/gesture/GestureKit.h"
#include "rt/app/Input.h"
#include "rt/core/GameObject.h"
#include "rt/core/Layers.h"
#include "rt/core/Log.h"
#include "rt/core/RectTransform.h"
#include "rt/render/Camera.h"
#include "rt/render/Texture.h"
#include "rt/ui/Button.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/EventSystem.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using M::MUIItem;
using M::MUIManager;
using State = MUIItem::STATE;

// Helpers for tests that go through the manager's public calls and then compare its lists, the
// item states and the objects it built. Plain panels need three frames to reach SHOW, hence the
// many Frames(3), while removing or hiding them takes effect inside the call.
class MUIManagerTest : public testing_ui::UITest {
protected:
    // Opens a pooled panel without a transition, so timing in these tests comes from the dim and
    // not from the popup.
    MUIItem* Popup(const char* name, bool useDim = true) { return UI()->ShowPopup(Panel(name), true, useDim); }
    static std::vector<std::string> PopupNames() {
        std::vector<std::string> names;
        // The list runs from the oldest popup to the newest, so the last name is the one on top.
        for (const auto& item : MUIManager::PopupList()) names.push_back(item->go()->name());
        return names;
    }
};

TEST_F(MUIManagerTest, CreationBuildsTheCameraTheThreeCanvasesAndTheDimOnTheUILayer) {
    MUIManager* ui = UI();
    const int uiLayer = rt::Layers::NameToLayer("UI");
    EXPECT_EQ(ui->gameObject()->name(), "[M.MUIManager]");
    EXPECT_EQ(ui->gameObject()->layer(), uiLayer);
    EXPECT_FLOAT_EQ(ui->UIObjectScaleRevision, 33.0f);
    EXPECT_EQ(ui->UIObjectScaleRevisionVector, glm::vec3(33.0f));
    EXPECT_EQ(ui->Canvas_referenceResolution(), glm::vec2(720.0f, 1280.0f));

    rt::Camera* camera = MUIManager::uiCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->gameObject()->name(), "MUICamera");
    EXPECT_EQ(camera->clearFlags(), rt::CameraClearFlags::Depth);
    // A single bit: this camera draws the UI layer and nothing else.
    EXPECT_EQ(camera->cullingMask(), 1u << uiLayer);
    EXPECT_TRUE(camera->orthographic());
    // Half of the reference height, 1280 / 2 = 640, so the view spans 1280 units and one unit
    // equals one reference pixel.
    EXPECT_FLOAT_EQ(camera->orthographicSize(), 640.0f);
    EXPECT_FLOAT_EQ(camera->farClipPlane(), 2000.0f);
    EXPECT_FALSE(camera->allowMSAA());
    EXPECT_FALSE(camera->allowHDR());

    // Listed from bottom to top. The orders are consecutive and end at 32767, the largest signed
    // 16-bit value, so popups cover absolute items and those cover screens. The object names are
    // compared exactly as the manager spells them.
    const struct {
        rt::Transform* trans;
        const char* name;
        int order;
    } canvases[] = {{MUIManager::uiCanvasTrans(), "MUICanvas", 32765},
                    {MUIManager::uiAbsoluteCanvasTrans(), "MUIAbsoluteCanvas", 32766},
                    {MUIManager::popupCanvasTrans(), "MPopupCanvers", 32767}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(canvases[i].name);
        rt::GameObject* go = canvases[i].trans->gameObject();
        EXPECT_EQ(go->name(), canvases[i].name);
        EXPECT_EQ(canvases[i].trans->parent(), ui->transform());
        // The camera is child 0, so canvas i has to be child i + 1.
        EXPECT_EQ(canvases[i].trans->GetSiblingIndex(), static_cast<int>(i) + 1) << "after the camera, in this order";
        EXPECT_EQ(go->layer(), uiLayer);
        auto* canvas = go->GetComponent<rt::ui::Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->renderMode(), rt::ui::RenderMode::ScreenSpaceCamera);
        EXPECT_EQ(canvas->worldCamera(), camera);
        EXPECT_EQ(canvas->sortingLayerName(), "UI");
        EXPECT_EQ(canvas->sortingOrder(), canvases[i].order);
        // A distance of 1000 puts the canvases midway to the camera's far plane at 2000; a plane
        // beyond the far one would be clipped.
        EXPECT_FLOAT_EQ(canvas->planeDistance(), 1000.0f);
        auto* scaler = go->GetComponent<rt::ui::CanvasScaler>();
        ASSERT_NE(scaler, nullptr);
        EXPECT_EQ(scaler->uiScaleMode(), rt::ui::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler->referenceResolution(), glm::vec2(720.0f, 1280.0f));
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), 0.0f);
        EXPECT_NE(go->GetComponent<rt::ui::GraphicRaycaster>(), nullptr);
    }

    M::MDim* dim = MUIManager::dim();
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->transform()->parent(), MUIManager::popupCanvasTrans());
    EXPECT_EQ(dim->gameObject()->layer(), uiLayer);
    EXPECT_FALSE(dim->gameObject()->activeSelf()) << "inactive until the first popup with dim";
    EXPECT_EQ(dim->textureColor(), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(dim->texture()->width(), 2);
    EXPECT_EQ(dim->texture()->filterMode, rt::FilterMode::Point);
    EXPECT_EQ(MUIManager::instance(), ui);
}

TEST_F(MUIManagerTest, ScreensShareTheTopContainerAndSwitchReplacesOnlyIt) {
    // The first AddUI creates the container and the second joins it, so the count stays 1 while
    // the depths go 0, 1.
    MUIItem* a = UI()->AddUI(Panel("A"));
    MUIItem* b = UI()->AddUI(Panel("B"));
    Frames(3);
    EXPECT_EQ(MUIManager::UIContainerCount(), 1);
    EXPECT_EQ(a->depth(), 0);
    EXPECT_EQ(b->depth(), 1);
    EXPECT_EQ(a->type(), M::UI_TYPE::UI);
    EXPECT_EQ(a->transform()->parent(), MUIManager::uiCanvasTrans());
    EXPECT_EQ(a->state(), State::SHOW);
    EXPECT_EQ(b->state(), State::SHOW);

    // Opening a container hides the items of the one below at once, since these panels have no
    // hide transition. They stay alive in their container to be shown again later.
    UI()->OpenNewUIContainer();
    EXPECT_EQ(a->state(), State::HIDE);
    MUIItem* c = UI()->AddUI(Panel("C"));
    // Depth counts within a container, so it starts again at 0.
    EXPECT_EQ(c->depth(), 0);
    EXPECT_EQ(MUIManager::UIContainerCount(), 2);

    // Switching empties and refills only the top container: the count stays 2, C is removed and D
    // takes its place, while A and B are left alone.
    MUIItem* d = UI()->SwitchUI(Panel("D"));
    EXPECT_EQ(MUIManager::UIContainerCount(), 2);
    EXPECT_EQ(c->state(), State::REMOVED);
    EXPECT_EQ(MUIManager::CurrentUIList()->front().Get(), d);

    // Closing the last item of the top container shows the one below.
    UI()->Close(d);
    // A comes back through a normal show, which for a plain panel takes three frames.
    Frames(3);
    EXPECT_EQ(MUIManager::UIContainerCount(), 1);
    EXPECT_EQ(a->state(), State::SHOW);

    // Closing the last item of a lower container removes it without showing anything.
    UI()->OpenNewUIContainer();
    // A and B sit in the lower container and the new top one is empty. Closing both takes the
    // count from 2 to 1, and the empty list checked below belongs to the container that is left.
    UI()->Close(a);
    UI()->Close(b);
    EXPECT_EQ(MUIManager::UIContainerCount(), 1);
    EXPECT_TRUE(MUIManager::CurrentUIList()->empty());
}

TEST_F(MUIManagerTest, SwitchOnAnEmptyStackMakesOneContainer) {
    // With no container to replace, SwitchUI has to create one itself.
    MUIItem* item = UI()->SwitchUI(Panel("Only"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(MUIManager::UIContainerCount(), 1);
    EXPECT_EQ(item->depth(), 0);
    UI()->CloseAllUIContainer();
    EXPECT_EQ(MUIManager::UIContainerCount(), 0);
    EXPECT_EQ(item->state(), State::REMOVED);
}

TEST_F(MUIManagerTest, AbsoluteItemsGetNoShowTransition) {
    MUIItem* item = UI()->AddAbsoluteUI(Panel("Badge"));
    // Long enough for a plain screen or popup to reach SHOW; an absolute item is still ADDED
    // because no show is started for it.
    Frames(3);
    EXPECT_EQ(item->type(), M::UI_TYPE::ABSOLUTE_UI);
    EXPECT_EQ(item->depth(), 0);
    EXPECT_EQ(item->state(), State::ADDED);
    EXPECT_EQ(item->transform()->parent(), MUIManager::uiAbsoluteCanvasTrans());
    EXPECT_EQ(MUIManager::AbsoluteUIContainerCount(), 1);
}

TEST_F(MUIManagerTest, TheDimStaysRightBelowTheNewestPopupAndFadesOutAfterTheLast) {
    M::MDim* dim = MUIManager::dim();
    MUIItem* first = Popup("First");
    // Waits out the dim's fade-in, so its alpha can be compared with the full 0.5.
    Seconds(0.6f);
    EXPECT_TRUE(dim->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(dim->alpha(), 0.5f);
    EXPECT_EQ(dim->depth(), 0);
    // The dim must be the sibling directly before the popup: it then covers everything older and
    // nothing of the popup itself.
    EXPECT_EQ(dim->transform()->GetSiblingIndex() + 1, first->transform()->GetSiblingIndex());

    MUIItem* second = Popup("Second");
    Frames(3);
    // The dim moves up with the newest popup and keeps a depth one lower: 0 below the first popup
    // at 1, then 1 below the second at 2.
    EXPECT_EQ(second->depth(), 2);
    EXPECT_EQ(dim->depth(), 1);
    EXPECT_EQ(first->state(), State::HIDE) << "only the top popup is shown";
    EXPECT_EQ(dim->transform()->GetSiblingIndex() + 1, second->transform()->GetSiblingIndex());
    EXPECT_EQ(PopupNames(), (std::vector<std::string>{"First", "Second"}));

    UI()->Close(second);
    Frames(3);
    EXPECT_EQ(first->state(), State::SHOW) << "closing the top popup shows the one below again";
    EXPECT_EQ(dim->depth(), 0);
    EXPECT_EQ(dim->transform()->GetSiblingIndex() + 1, first->transform()->GetSiblingIndex());
    // One popup is still open, so the dim only moves down and keeps its full alpha.
    EXPECT_FLOAT_EQ(dim->alpha(), 0.5f);

    UI()->ClosePopup();
    // The popup leaves the list at once, while the dim is still on screen and fading.
    EXPECT_EQ(MUIManager::PopupCount(), 0);
    // After 0.25 s the alpha must lie clearly between 0.5 and 0. After 0.55 s in all the fade has
    // ended, and the object is switched off as well, so it can no longer catch presses.
    Seconds(0.25f);
    EXPECT_TRUE(dim->gameObject()->activeSelf());
    EXPECT_GT(dim->alpha(), 0.05f);
    EXPECT_LT(dim->alpha(), 0.45f);
    Seconds(0.3f);
    EXPECT_FALSE(dim->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(dim->alpha(), 0.0f);
}

TEST_F(MUIManagerTest, APopupWithoutDimLeavesTheDimAlone) {
    Popup("NoDim", false);
    // The same wait that brings the dim to full alpha in the other tests, so a dim started by
    // mistake would be active by now.
    Seconds(0.6f);
    EXPECT_FALSE(MUIManager::dim()->gameObject()->activeSelf());
    EXPECT_EQ(MUIManager::PopupCount(), 1);
}

TEST_F(MUIManagerTest, CloseAllPopupWithNothingOpenDoesNotTouchTheDim) {
    Popup("Open");
    Seconds(0.6f);
    UI()->CloseAllPopup();
    EXPECT_EQ(MUIManager::PopupCount(), 0);
    EXPECT_TRUE(MUIManager::PopupList().empty());
    Seconds(0.6f);
    EXPECT_FALSE(MUIManager::dim()->gameObject()->activeSelf());
    // Shows the dim by hand with no popup open. A CloseAllPopup that faded the dim without looking
    // at the list first would take this one away.
    MUIManager::dim()->show(0.3f, 0.0f, 0.0f);
    Frames(1);
    UI()->CloseAllPopup();
    Seconds(0.6f);
    EXPECT_TRUE(MUIManager::dim()->gameObject()->activeSelf());
    // Still at the alpha given by hand after more than a whole fade-out.
    EXPECT_FLOAT_EQ(MUIManager::dim()->alpha(), 0.3f);
}

TEST_F(MUIManagerTest, AClickOnTheDimReachesNothingBehindItAndLeavesThePopupOpen) {
    // A screen button at the top of the screen; a popup in the middle covers only its own panel.
    rt::GameObject* screen = Template(R"({"name": "Screen", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
        "components": [{"type": "M.MUIItem"}],
        "children": [{"name": "Button", "rectTransform": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "sizeDelta": [300, 100],
                      "anchoredPosition": [0, -200]},
                      "components": [{"type": "rt.Image"}, {"type": "rt.Button"}]}]})");
    MUIItem* item = UI()->AddUI(screen);
    auto* button = item->transform()->Find("Button")->gameObject()->GetComponent<rt::ui::Button>();
    int clicks = 0;
    button->AddClickListener([&] { ++clicks; });
    // A player's view layer behind the UI.
    rt::GameObject* player = rt::GameObject::Create("Player");
    // This layer takes presses that the UI leaves alone. It shows whether a press got past the UI
    // to the game behind it.
    player->AddComponent<kits::gesture::FullscreenInputLayer>();
    Frames(3);

    // The centre of the button: it hangs 200 below the top edge, 1280 - 200 = 1080, in the middle
    // of the 720 wide screen. The popup panel does not reach this point, so only the dim can cover
    // it.
    const glm::vec2 overButton{360.0f, 1080.0f};
    // Press and release are sent in separate frames, and the checks come between them, while the
    // pointer is still held and has an owner.
    auto tap = [&] {
        rt::Input::QueuePress(overButton);
        Frames(1);
        EXPECT_TRUE(kits::gesture::GestureKit::IsPointerOnUi(0)) << "the UI took the press";
        EXPECT_EQ(kits::gesture::GestureKit::LayerOf(0), nullptr);
        rt::Input::QueueRelease(overButton);
        Frames(1);
    };
    tap();
    // The control case: without it, a misplaced button would let the later check for no new click
    // pass for the wrong reason.
    ASSERT_EQ(clicks, 1) << "the button is reachable without a popup";

    MUIItem* popup = Popup("Popup");
    Seconds(0.6f);
    tap();
    EXPECT_EQ(clicks, 1) << "the dim swallowed the press";
    // The press is swallowed but does not count as a request to close: the popup stays open and
    // shown.
    EXPECT_EQ(MUIManager::currentPopup(), popup);
    EXPECT_EQ(popup->state(), State::SHOW);

    UI()->Close(popup);
    // The button is reachable again only once the dim has faded out and been switched off.
    Seconds(0.6f);
    tap();
    EXPECT_EQ(clicks, 2);
}

TEST_F(MUIManagerTest, AlertsShowTheirTextAndAreIgnoredWhileIgnoreAlertIsSet) {
    int called = 0;
    M::MAlert* alert = UI()->ShowAlert("Title", "Some words.", [&] { ++called; });
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->tf_title->text(), "Title");
    EXPECT_EQ(alert->tf_description->text(), "Some words.");
    EXPECT_EQ(alert->tf_ok->text(), "OK");
    EXPECT_EQ(MUIManager::currentPopup(), alert);
    // Lets the alert finish opening before its button is pressed.
    Seconds(0.3f);
    ASSERT_TRUE(alert->bt_ok->Click());
    alert->OnOK(); // a second press while it hides runs nothing more
    EXPECT_EQ(called, 1);
    EXPECT_EQ(MUIManager::PopupCount(), 0);

    // The flag affects alerts only. ShowAlert returns null and adds nothing to the list, so
    // callers must expect null, whereas ShowConfirm still opens its box.
    MUIManager::IgnoreAlert = true;
    EXPECT_EQ(UI()->ShowAlert("Ignored", "Not shown."), nullptr);
    EXPECT_EQ(MUIManager::PopupCount(), 0);
    M::MConfirm* confirm = UI()->ShowConfirm("Still", "Shown.", "Yes", "No", nullptr, nullptr);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(MUIManager::PopupCount(), 1);
    EXPECT_EQ(confirm->tf_ok->text(), "Yes");
    EXPECT_EQ(confirm->tf_cancel->text(), "No");
}

TEST_F(MUIManagerTest, AConfirmRunsOnlyTheChosenCallbackAndOneWithoutCallbackJustCloses) {
    testing_rt::Recorder record;
    M::MConfirm* confirm = UI()->ShowConfirm("Q", "?", "OK", "Cancel", [&] { record.Add("ok"); }, [&] { record.Add("cancel"); });
    Seconds(0.3f);
    ASSERT_TRUE(confirm->bt_cancel->Click());
    EXPECT_EQ(record.events, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(MUIManager::PopupCount(), 0);
    // Lets the first box finish hiding before the next one is opened.
    Seconds(0.3f);

    M::MConfirm* bare = UI()->ShowConfirm("Q", "?", "OK", "Cancel", nullptr, [&] { record.Add("cancel"); });
    Seconds(0.3f);
    ASSERT_TRUE(bare->bt_ok->Click());
    EXPECT_EQ(MUIManager::PopupCount(), 0) << "OK without a callback closes";
    // Still the single entry from the first box: OK without a callback must not fall back to the
    // cancel callback.
    EXPECT_EQ(record.events, (std::vector<std::string>{"cancel"}));
}

TEST_F(MUIManagerTest, ACurtainCoversThePopupCanvasWithItsColour) {
    M::MCurtain* curtain = UI()->showCurtain({0.1f, 0.2f, 0.3f, 0.8f}, 0.0f, 1.0f, 0.5f);
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->gameObject()->name(), "Curtain");
    EXPECT_EQ(curtain->transform()->parent(), MUIManager::popupCanvasTrans());
    EXPECT_EQ(curtain->image()->color(), glm::vec4(0.1f, 0.2f, 0.3f, 0.8f));
    // Called directly instead of waiting for a fade to end. This handler is what removes the
    // curtain, and it only requests the destruction, so the object can still be read on the next
    // line.
    curtain->hideCompleteHandler();
    EXPECT_TRUE(curtain->gameObject()->IsDestroyRequested());
}

TEST_F(MUIManagerTest, SettingTheDimColourItHasLeavesTheTextureAlone) {
    M::MDim* dim = MUIManager::dim();
    // The version grows when the texture's pixels are changed, so comparing it shows whether a
    // rewrite took place, which the colour alone could not tell.
    const uint32_t version = dim->texture()->Version();
    dim->textureColor({0, 0, 0, 255});
    EXPECT_EQ(dim->texture()->Version(), version);
    dim->textureColor({10, 20, 30, 255});
    EXPECT_GT(dim->texture()->Version(), version);
    // Reads a pixel other than the first, so a fill that stopped after one pixel would be noticed.
    EXPECT_EQ(dim->texture()->GetPixel(1, 1), glm::u8vec4(10, 20, 30, 255));
}

TEST_F(MUIManagerTest, MissingTemplatesAndNamesGiveNothingWithTheirMessages) {
    // Has to exist before the calls, since it collects only what is logged during its lifetime.
    rt::LogCapture log;
    EXPECT_EQ(MUIManager::GetUI("Nope"), nullptr);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[M.MUIManager] GetUI() : uiPath is null with uiName : Nope"), 1);

    // The path names no template. Each way of opening an item must give null here and leave the
    // lists as they were.
    EXPECT_EQ(UI()->AddUI("Prefabs/UI/NoSuchScreen"), nullptr);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[ResourceCache] Load() load fail : Prefabs/UI/NoSuchScreen"), 1);
    EXPECT_EQ(UI()->ShowPopup("Prefabs/UI/NoSuchPopup"), nullptr);
    EXPECT_TRUE(log.Contains("Prefabs/UI/NoSuchPopup"));
    EXPECT_EQ(UI()->SwitchUI("Prefabs/UI/NoSuchScreen"), nullptr);
    EXPECT_EQ(UI()->AddAbsoluteUI("Prefabs/UI/NoSuchScreen"), nullptr);
    // The cast selects the overload that takes a template instead of the one that takes a path.
    EXPECT_EQ(UI()->AddUI(static_cast<rt::GameObject*>(nullptr)), nullptr);
    EXPECT_EQ(MUIManager::PopupCount(), 0);
    EXPECT_EQ(MUIManager::UIContainerCount(), 0);
    // A popup that failed to load must not have started the dim, or it would cover the screen with
    // nothing on top to close.
    EXPECT_FALSE(MUIManager::dim()->gameObject()->activeSelf());
    // Closing null is allowed and does nothing; the frame after it gives any delayed effect a
    // chance to show.
    UI()->Close(nullptr);
    Frames(1);
}

// Settings from a scratch resources folder.
class MUIManagerSettingsTest : public MUIManagerTest {
protected:
    void SetUp() override {
        MUIManagerTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_root = std::filesystem::temp_directory_path() / ("muimanager-" + std::to_string(::getpid()));
        // Ids are reused, so a folder left by an earlier run is cleared first.
        std::filesystem::remove_all(m_root);
        // An output file stream does not create missing folders, so they are made before
        // WriteSettings needs them.
        std::filesystem::create_directories(m_root / "Resources" / "MXMLProperty");
        rt::Paths::SetAssetsDir(m_root);
    }
    void TearDown() override {
        MUIManagerTest::TearDown();
        std::filesystem::remove_all(m_root);
    }
    void WriteSettings(const std::string& body) {
        // The stream is a temporary: it is flushed and closed at the end of the statement, so the
        // file is complete before the manager reads it.
        std::ofstream(m_root / "Resources" / "MXMLProperty" / "MUIManager.xml") << "<MUIManager>" << body << "</MUIManager>";
    }
    std::filesystem::path m_root;
};

TEST_F(MUIManagerSettingsTest, AMalformedValueGivesItsDefaultAndOneWarningNamingTheFileAndKey) {
    WriteSettings("<UIObjectScaleRevision>huge</UIObjectScaleRevision><MUIRenderMode>ScreenSpaceCamera</MUIRenderMode>"
                  "<MUICameraDistance>12x</MUICameraDistance><MUIPlaneDistance>500</MUIPlaneDistance>"
                  "<MUISortingLayer>UI</MUISortingLayer>");
    rt::LogCapture log;
    MUIManager* ui = UI();
    EXPECT_FLOAT_EQ(ui->UIObjectScaleRevision, 33.0f);
    // "12x" begins with a number but is rejected as a whole: the distance is the default 2000 and
    // not 12. The camera's far plane follows the same value.
    EXPECT_EQ(ui->cameraDistance, 2000);
    EXPECT_EQ(ui->planeDistance, 500);
    EXPECT_FLOAT_EQ(MUIManager::uiCamera()->farClipPlane(), 2000.0f);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "MUIManager.xml: setting \"UIObjectScaleRevision\""), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "MUIManager.xml: setting \"MUICameraDistance\""), 1);
    // Valid settings next to the broken ones are still applied, and without a warning.
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "MUIPlaneDistance"), 0);
}

TEST_F(MUIManagerSettingsTest, AnUnknownRenderModeIsAnErrorAndTheCameraModeIsUsed) {
    WriteSettings("<UIObjectScaleRevision>33</UIObjectScaleRevision><MUIRenderMode>Sideways</MUIRenderMode>"
                  "<MUICameraDistance>2000</MUICameraDistance><MUIPlaneDistance>1000</MUIPlaneDistance>"
                  "<MUISortingLayer>UI</MUISortingLayer>");
    rt::LogCapture log;
    UI();
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "setting \"MUIRenderMode\" names no render mode ('Sideways'"), 1);
    // The unknown name is reported as an error, but creation goes on, and the camera that this
    // mode needs is built.
    EXPECT_EQ(MUIManager::RenderMode, rt::ui::RenderMode::ScreenSpaceCamera);
    EXPECT_NE(MUIManager::uiCamera(), nullptr);
}

TEST_F(MUIManagerSettingsTest, TheOverlayModeBuildsNoCamera) {
    WriteSettings("<UIObjectScaleRevision>1</UIObjectScaleRevision><MUIRenderMode>ScreenSpaceOverlay</MUIRenderMode>"
                  "<MUICameraDistance>2000</MUICameraDistance><MUIPlaneDistance>1000</MUIPlaneDistance>"
                  "<MUISortingLayer>UI</MUISortingLayer>");
    UI();
    // An overlay canvas is drawn without a camera, so code that asks for the UI camera gets null
    // in this mode.
    EXPECT_EQ(MUIManager::uiCamera(), nullptr);
    EXPECT_EQ(MUIManager::popupCanvasTrans()->gameObject()->GetComponent<rt::ui::Canvas>()->renderMode(),
              rt::ui::RenderMode::ScreenSpaceOverlay);
    // The render mode is static and outlives this test, so the camera mode is restored for the
    // next one.
    MUIManager::RenderMode = rt::ui::RenderMode::ScreenSpaceCamera;
}

} // namespace
