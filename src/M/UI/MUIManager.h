#pragma once
// MUIManager: the root of the in-house UI. A scene singleton (instance() finds it in the scene or
// creates "[M.MUIManager]"); when it is created it builds, under its own object and all on the UI
// layer:
//   "MUICamera"          the orthographic UI camera (camera render mode only): clears depth, draws
//                        and takes pointer events from the UI layer only, drawn after the game's
//                        cameras; it carries the UI's touch layer, first in the gesture kit's order,
//                        so a finger on the UI never reaches the player's view gesture
//   "MUICanvas"          screens (UI), sorting order 32765
//   "MUIAbsoluteCanvas"  items that stay above screen switches (ABSOLUTE_UI), 32766
//   "MPopupCanvers"      popups (POPUP), 32767, with the popup dim "Dim" kept right below the
//                        newest popup, and later the loading overlay "MLoading" above every popup
// Each canvas scales a 720 × 1280 reference layout matched by width.
//
// Screens live in a stack of containers (each a list of items shown together; opening a new one
// hides the current, closing it shows the one below); absolute items in a second stack; popups in
// one list whose top is the only one shown.
//
//   MUIManager* ui = MUIManager::instance();
//   MainUI* main = dynamic_cast<MainUI*>(ui->AddUI("Prefabs/UI/MainUI"));          // a screen
//   MUIItem* store = ui->ShowPopup("Prefabs/UI/StoreUI");                         // pooled, with dim
//   MUIItem* zoom = ui->ShowPopup("Prefabs/UI/ZoomUI", true, false);               // without dim
//   store->Close();                                                                // or ui->Close(store)
//   ui->ShowConfirm("Quit?", "Progress is saved.", "OK", "Cancel", onOk, nullptr);
//
// Settings: the category "MUIManager" of the XML settings store (resources "MXMLProperty/
// MUIManager"): UIObjectScaleRevision (33), MUIRenderMode ("ScreenSpaceCamera"), MUICameraDistance
// (2000), MUIPlaneDistance (1000), MUISortingLayer ("UI"), and the template paths named "Alert",
// "Confirm", "Loading". A value that does not read as its type is reported once (warning naming
// the file and the key; an unknown render mode is an error) and its default is used.
//
// Items: a template (resource path or template object) is spawned from the object pool or
// instantiated under its canvas, given the template's layout, put on the UI layer with all its
// descendants, and its MUIItem (a plain one is added when it has none) is registered. Missing
// templates make AddUI / SwitchUI / AddAbsoluteUI / ShowPopup return null with no other effect.
// The lists only refer to items; items remove themselves (Dispose). Main thread only.

#include "M/Core/MSingletonWithMono.h"
#include "M/UI/MUIDefine.h"
#include "rt/core/Object.h"
#include "rt/ui/Canvas.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Camera;
class GameObject;
class Transform;
namespace ui {
class CanvasScaler;
}
} // namespace rt

namespace M {

class MAlert;
class MConfirm;
class MCurtain;
class MDim;
class MLoading;
class MUIItem;
class MXMLProperty;

class MUIManager : public MSingletonWithMono<MUIManager> {
public:
    using Callback = std::function<void()>;
    using Container = std::vector<rt::Ref<MUIItem>>;

    // --- settings and class-wide values --------------------------------------------------------

    // The settings set, loaded on first use.
    static MXMLProperty& XMLProperty();
    static const std::string& layerName() { return _layerName; }
    static void layerName(std::string name) { _layerName = std::move(name); }
    // The UI layer's number (-1 when the name is unknown).
    static int layerNum();
    static rt::GameObject* CurrentDragItem() { return _CurrentDragItem.Get(); }
    static void CurrentDragItem(rt::GameObject* item) { _CurrentDragItem = item; }

    static inline glm::u8vec4 DimColor{0, 0, 0, 255};
    static inline rt::ui::RenderMode RenderMode = rt::ui::RenderMode::ScreenSpaceCamera;
    static inline bool IgnoreAlert = false;
    static inline float DimAlpha = 0.5f;
    static inline float DimDelay = 0.0f;
    static inline float DimDuration = 0.5f;

    // --- the instance's objects ----------------------------------------------------------------

    float UIObjectScaleRevision = 33.0f;
    glm::vec3 UIObjectScaleRevisionVector{33.0f};
    int32_t cameraDistance = 2000;
    int32_t planeDistance = 1000;
    glm::vec2 Canvas_referenceResolution() const { return _referenceResolution; }

    // Each fetches (creating on first use) the instance. uiCamera is null outside the camera mode.
    static rt::Camera* uiCamera();
    static rt::Transform* uiCanvasTrans();
    static rt::Transform* uiAbsoluteCanvasTrans();
    static rt::Transform* popupCanvasTrans();
    static MDim* dim();

    // --- stacks and the popup list -------------------------------------------------------------

    static int UIContainerCount() { return static_cast<int>(_uiItemContainerList.size()); }
    static int AbsoluteUIContainerCount() { return static_cast<int>(_absoluteUIItemContainerList.size()); }
    // Items in the top container; the stack must not be empty.
    static int CurrentUIContainerItemCount();
    static int CurrentAbsoluteUIContainerItemCount();
    // The top container / the one below it; null when there is none.
    static const Container* CurrentUIList();
    static const Container* CurrentAbsoluteUIList();
    static const Container* PrevUIList();
    static const Container* PrevAbsoluteUIList();
    static int PopupCount() { return _popupCount; }
    // The top popup / the one below it; null when there is none.
    static MUIItem* currentPopup();
    static MUIItem* prevPopup();
    // The open popups, bottom to top.
    static const Container& PopupList() { return _popupItemList; }
    // The screen and absolute container stacks, bottom to top.
    static const std::vector<Container>& UIContainers() { return _uiItemContainerList; }
    static const std::vector<Container>& AbsoluteUIContainers() { return _absoluteUIItemContainerList; }
    static MLoading* loading();

    // --- operations ----------------------------------------------------------------------------

    // A screen in the top screen container (one is made when the stack is empty), shown. The path
    // form loads through the resource cache.
    MUIItem* AddUI(std::string_view prefebPath);
    MUIItem* AddUI(rt::GameObject* uiGO, bool useObjectPool = true);
    // Closes the top screen container (hide, then dispose each item), opens a new one with the
    // item, shown. The path form loads straight from the resources.
    MUIItem* SwitchUI(std::string_view prefebPath, bool useObjectPool = true);
    MUIItem* SwitchUI(rt::GameObject* uiGO, bool useObjectPool = true);
    // An item of the top absolute container (made when needed); it gets no show transition.
    MUIItem* AddAbsoluteUI(std::string_view prefebPath, bool useObjectPool = true);
    MUIItem* AddAbsoluteUI(rt::GameObject* uiGO, bool useObjectPool = true);
    // A popup above the open ones: the one below is hidden, the new one shown; with useDim the dim
    // fades in right below it.
    MUIItem* ShowPopup(std::string_view prefebPath, bool useObjectPool = true, bool useDim = true);
    MUIItem* ShowPopup(rt::GameObject* popup, bool useObjectPool = true, bool useDim = true);

    // The "Alert" template as a popup (pooled, with dim), unless IgnoreAlert. Null when nothing
    // was shown.
    MAlert* ShowAlert(std::string_view title, std::string_view description);
    MAlert* ShowAlert(std::string_view title, std::string_view description, Callback callback);
    // The "Confirm" template as a popup (pooled, with dim); not affected by IgnoreAlert.
    MConfirm* ShowConfirm(std::string_view title, std::string_view description, std::string_view okLabel,
                          std::string_view cancelLabel, Callback okCallback, Callback cancelCallback);
    // A curtain over the popup canvas; `color` components 0..1.
    MCurtain* showCurtain(const glm::vec4& color, float startAlpha, float endAlpha, float duration);
    // Shows the loading overlay (made on first use under the popup canvas).
    void showLoading(float delay = 0.1f, bool withDim = true);
    void hideLoading();

    void OpenNewUIContainer();
    void CloseUIContainer();
    void CloseAllUIContainer();
    void OpenNewAbsoluteUIContainer();
    void CloseAbsoluteUIContainer();

    // Closes a screen, absolute item or popup by its type (hide, then dispose); items of type
    // NONE and items no list holds are ignored.
    void Close(MUIItem* item);
    void ClosePopup();
    // Disposes every popup at once (no transition) and hides the dim over 0.5 s; nothing at all
    // when no popup is open.
    void CloseAllPopup();
    // Forgets the popups and the loading overlay (nothing is destroyed).
    void Dispose();

    // The template whose resource path the settings store under `uiName` ("Alert"); null, after
    // the assertion "uiPath is null with uiName : <name>", when there is none.
    static rt::GameObject* GetUI(std::string_view uiName);
    // Calls OnDimClick of the top popup, if any.
    static void OnDimClick();

    void Awake() override;
    void OnDestroy() override;

private:
    MUIItem* createUI(UI_TYPE uiType, rt::GameObject* uiGO, bool useObjectPool, bool useDim);
    void transitionUI(MUIItem* item);
    static void closeUIContainer(std::vector<Container>& stack, bool immediate);
    void closeItem(std::vector<Container>& stack, MUIItem* item);
    void closePopup(MUIItem* item);
    static void openNewContainer(std::vector<Container>& stack);
    static void closeTopContainer(std::vector<Container>& stack);
    // A template loaded straight from the resources (not through the cache); null, with a warning
    // naming the path, when there is none.
    static rt::GameObject* LoadTemplate(std::string_view path, const char* caller);
    void ReadSettings();
    rt::ui::Canvas* CreateCanvas(const char* name, int sortingOrder, rt::Ref<rt::GameObject>& go,
                                 rt::Ref<rt::Transform>& trans, rt::Ref<rt::ui::CanvasScaler>& scaler);
    static void ResetClassState();

    glm::vec2 _referenceResolution{720.0f, 1280.0f};
    rt::Ref<rt::GameObject> _go;
    rt::Ref<rt::Transform> _trans;
    rt::Ref<rt::GameObject> _uiCameraGO;
    rt::Ref<rt::Camera> _uiCamera;
    rt::Ref<rt::GameObject> _uiCanversGO;
    rt::Ref<rt::Transform> _uiCanvasTrans;
    rt::Ref<rt::GameObject> _uiAbsoluteCanversGO;
    rt::Ref<rt::Transform> _uiAbsoluteCanvasTrans;
    rt::Ref<rt::GameObject> _popupCanversGO;
    rt::Ref<rt::Transform> _popupCanvasTrans;
    rt::Ref<MDim> _dim;

    static inline std::shared_ptr<MXMLProperty> _MProperty;
    static inline rt::Ref<rt::GameObject> _CurrentDragItem;
    static inline std::string _layerName = "UI";
    static inline rt::Ref<rt::ui::Canvas> _uiCanvas, _uiAbsoluteCanvas, _popupCanvas;
    static inline rt::Ref<rt::ui::CanvasScaler> _uiCanvasScaler, _uiAbsoluteCanvasScaler, _popupCanvasScaler;
    static inline int _popupCount = 0;
    static inline std::vector<Container> _uiItemContainerList;
    static inline std::vector<Container> _absoluteUIItemContainerList;
    static inline Container _popupItemList;
    static inline rt::Ref<MLoading> _loading;
};

} // namespace M
