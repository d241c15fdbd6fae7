/*
 * Gives UI tests a known screen and renderer, builders that put objects straight into the running
 * scene, and gestures that drive them. A test builds a canvas first and hangs rectangles, images
 * or buttons under its transform. HitName asks the hit-tester at once, without a frame, while the
 * gestures queue input and then run a frame, so their effects can be checked as soon as they
 * return. Screen size and renderer are global state, which is why setup and teardown both handle
 * them. EventRecorder is a component that writes the pointer events it receives into a shared log.
 */
#pragma once
// A fresh runtime with a null renderer and a 720 × 1280 screen, and short-hands to build UI:
// canvases (with scaler and hit-tester), rectangles placed in canvas units from the parent's
// bottom-left corner, and pointer gestures that run real frames.
#include "RuntimeFixture.h"

#include "rt/app/Input.h"
#include "rt/core/GameObject.h"
#include "rt/core/Paths.h"
#include "rt/core/RectTransform.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"
#include "rt/ui/Button.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/EventHandlers.h"
#include "rt/ui/EventSystem.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/Image.h"

#include <memory>
#include <string>

namespace testing_ui {

class UiTest : public testing_rt::RuntimeTest {
protected:
    // The base fixture goes first, as the builders need its runtime. Installing the renderer hands
    // over its ownership.
    void SetUp() override {
        RuntimeTest::SetUp();
        rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR); // the bundled font
        rt::Screen::SetSize(720, 1280);
        rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
    }
    // The renderer goes before the runtime does. The size is put back last, so a test that changed
    // it leaves no trace for tests that do not use this fixture.
    void TearDown() override {
        rt::render::RenderSystem::Uninstall();
        RuntimeTest::TearDown();
        rt::Screen::SetSize(720, 1280);
    }

public:
    // The canvas is a root object, so the order of the calls is the order in the hierarchy, which
    // decides between canvases with equal sorting keys. Without the GraphicRaycaster its graphics
    // could not be hit.
    static rt::ui::Canvas* MakeCanvas(int sortingOrder = 0, const std::string& name = "Canvas") {
        rt::GameObject* go = rt::GameObject::CreateUI(name);
        auto* canvas = go->AddComponent<rt::ui::Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        go->AddComponent<rt::ui::CanvasScaler>();
        go->AddComponent<rt::ui::GraphicRaycaster>();
        return canvas;
    }
    // An object whose rectangle is `r` in the parent's rectangle, counted from its bottom-left corner.
    static rt::GameObject* MakeRect(rt::Transform* parent, const rt::Rect& r, const std::string& name = "Rect") {
        rt::GameObject* go = rt::GameObject::CreateUI(name, parent);
        // Positions add up through the parents: {0, 0, 60, 60} inside a rectangle at (100, 100)
        // covers 100 to 160 on both axes.
        go->rectTransform()->SetRectInParent(r);
        return go;
    }
    static rt::ui::Image* MakeImage(rt::Transform* parent, const rt::Rect& r, const std::string& name = "Image") {
        return MakeRect(parent, r, name)->AddComponent<rt::ui::Image>();
    }
    // The image comes first, as it gives the button a graphic that rays can hit. `clicks` may be
    // null; otherwise the listener keeps the pointer, so the counter must outlive the button's
    // last click.
    static rt::ui::Button* MakeButton(rt::Transform* parent, const rt::Rect& r, int* clicks, const std::string& name = "Button") {
        rt::ui::Image* image = MakeImage(parent, r, name);
        auto* button = image->gameObject()->AddComponent<rt::ui::Button>();
        if (clicks) button->AddClickListener([clicks] { ++*clicks; });
        return button;
    }
    // Asks across all canvases and gives the name of the topmost hit, or "" for a miss, so objects
    // under test need names that are not empty.
    static std::string HitName(const glm::vec2& screen) {
        const rt::ui::RaycastResult hit = rt::ui::GraphicRaycaster::RaycastTop(screen);
        return hit.isValid() ? hit.gameObject->name() : "";
    }

    // Each applies one pointer event in a frame of its own.
    void Press(const glm::vec2& p) { rt::Input::QueuePress(p); Frames(1); }
    void Move(const glm::vec2& p) { rt::Input::QueueMove(p); Frames(1); }
    void Release(const glm::vec2& p) { rt::Input::QueueRelease(p); Frames(1); }
    // Takes two frames, with the press handled before the release is queued.
    void Tap(const glm::vec2& p) { Press(p); Release(p); }
};

// Logs every pointer event it receives as "<name>:<event>".
class EventRecorder : public rt::Behaviour,
                      public rt::ui::IPointerDownHandler,
                      public rt::ui::IPointerUpHandler,
                      public rt::ui::IPointerClickHandler,
                      public rt::ui::IInitializePotentialDragHandler,
                      public rt::ui::IBeginDragHandler,
                      public rt::ui::IDragHandler,
                      public rt::ui::IEndDragHandler,
                      public rt::ui::IDropHandler {
public:
    // Must be set before the first event arrives: the handlers use it without a check.
    testing_rt::Recorder* log = nullptr;
    // Tells recorders apart when several write to the same log.
    std::string name;
    void OnPointerDown(rt::ui::PointerEventData&) override { log->Add(name + ":down"); }
    void OnPointerUp(rt::ui::PointerEventData&) override { log->Add(name + ":up"); }
    void OnPointerClick(rt::ui::PointerEventData&) override { log->Add(name + ":click"); }
    void OnInitializePotentialDrag(rt::ui::PointerEventData&) override { log->Add(name + ":potential"); }
    void OnBeginDrag(rt::ui::PointerEventData&) override { log->Add(name + ":begin"); }
    void OnDrag(rt::ui::PointerEventData&) override { log->Add(name + ":drag"); }
    void OnEndDrag(rt::ui::PointerEventData&) override { log->Add(name + ":end"); }
    void OnDrop(rt::ui::PointerEventData&) override { log->Add(name + ":drop"); }
};

} // namespace testing_ui
