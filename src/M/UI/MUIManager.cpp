// The UI manager. Sections, in order:
//   helpers: constants, settings with defaults, layers, layouts, the item lists
//   settings and class-wide values: the settings store, canvases, the lists shown
//   start-up: reading the settings, building the canvases, tearing down
//   creating items: templates, pooled or new, screens, absolute items, popups
//   alert, confirm, curtain, loading: the framework's own popups and overlays
//   containers: opening and closing screen containers
//   closing: items, popups, dropping the popup list
//   look-ups: a screen's template by its settings name, the dim's click

#include "M/UI/MUIManager.h"

#include "M/Core/MAssert.h"
#include "M/Core/MXMLProperty.h"
#include "M/Pool/MObjectPool.h"
#include "M/Pool/ResourceCache.h"
#include "M/UI/MAlert.h"
#include "M/UI/MConfirm.h"
#include "M/UI/MCurtain.h"
#include "M/UI/MDim.h"
#include "M/UI/MLoading.h"
#include "M/UI/MUIItem.h"
#include "kits/gesture/GestureKit.h"
#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Layers.h"
#include "rt/core/Log.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Resources.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Camera.h"
#include "rt/render/Screen.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/EventSystem.h"
#include "rt/ui/GraphicRaycaster.h"

#include <algorithm>
#include <stdexcept>

RT_REGISTER_COMPONENT(M::MUIManager, "M.MUIManager");

namespace M {

// --- helpers ----------------------------------------------------------------------------------

namespace {

constexpr const char* kCategory = "MUIManager";
constexpr const char* kSettingsResource = "MXMLProperty/MUIManager";

// The UI camera draws after the game's cameras (depth 0).
constexpr float kUiCameraDepth = 100.0f;

// The manager whose creation built the class-wide canvases and lists.
const MUIManager* g_builder = nullptr;

// The file the settings were read from, for messages.
std::string SettingsSource() {
    // An empty path means no file was found for the resource, so messages fall back to the
    // resource name.
    const std::filesystem::path file = rt::Resources::FindFile(typeid(rt::TextAsset), kSettingsResource);
    return file.empty() ? std::string(kSettingsResource) : file.string();
}

void WarnBadSetting(std::string_view key, std::string_view fault) {
    rt::Log::Warning("[MUIManager] " + SettingsSource() + ": setting \"" + std::string(key) + "\" " + std::string(fault) +
                     "; the default is used");
}

// A setting read with its default; a stored text that does not read as the type gives the default.
template <class T, class Get>
T ReadSetting(std::string_view key, T fallback, Get get) {
    // The getter receives the fallback too, so a missing key is settled there without a warning.
    // Only a std::invalid_argument from a stored text ends in the catch, which warns and lets
    // start-up go on with the default.
    try {
        return get(key, fallback);
    } catch (const std::invalid_argument&) {
        WarnBadSetting(key, "does not read as a number");
        return fallback;
    }
}

void SetLayerRecursively(rt::Transform* transform, int layer) {
    transform->gameObject()->SetLayer(layer);
    for (rt::Transform* child : transform->children()) SetLayerRecursively(child, layer);
}

// Stops at the first object on another layer. createUI uses it to skip the recursive write for a
// copy whose whole tree is already right, as a reused pooled copy may be.
bool AllOnLayer(const rt::Transform* transform, int layer) {
    if (transform->gameObject()->layer() != layer) return false;
    for (const rt::Transform* child : transform->children()) {
        if (!AllOnLayer(child, layer)) return false;
    }
    return true;
}

// Copies the template's local layout onto a copy placed under another parent.
void CopyLayout(const rt::GameObject* from, rt::GameObject* to) {
    // The copy may sit under a new parent, or come back from the pool with the position or scale
    // its last transition left, so the template's values are written again on each creation.
    const rt::Transform* src = from->transform();
    rt::Transform* dst = to->transform();
    dst->SetLocalPosition(src->localPosition());
    dst->SetLocalRotation(src->localRotation());
    dst->SetLocalScale(src->localScale());
    const rt::RectTransform* srcRect = from->rectTransform();
    rt::RectTransform* dstRect = to->rectTransform();
    if (srcRect && dstRect) {
        // The anchors go before the size and position because sizeDelta and anchoredPosition are
        // measured relative to them. These writes follow the local position, so for a rectangle
        // the anchored values decide where it ends up.
        dstRect->SetAnchorMin(srcRect->anchorMin());
        dstRect->SetAnchorMax(srcRect->anchorMax());
        dstRect->SetSizeDelta(srcRect->sizeDelta());
        dstRect->SetAnchoredPosition(srcRect->anchoredPosition());
    }
}

// Returns the item itself when it is in the list, else null. The item must not be null: a null
// would compare equal to an entry whose object is gone.
MUIItem* Find(const MUIManager::Container& list, const MUIItem* item) {
    for (const rt::Ref<MUIItem>& entry : list) {
        if (entry.Get() == item) return entry.Get();
    }
    return nullptr;
}

void Erase(MUIManager::Container& list, const MUIItem* item) {
    // Removes the first match and does nothing when there is none. As with Find, a null item would
    // match a dead entry.
    const auto it = std::find_if(list.begin(), list.end(), [&](const rt::Ref<MUIItem>& e) { return e.Get() == item; });
    if (it != list.end()) list.erase(it);
}

MUIItem::Callback DisposeWhenDone(MUIItem* item) {
    // The callback keeps a Ref rather than the raw pointer, because the item can be destroyed by
    // something else before its hide ends; it then does nothing.
    return [ref = rt::Ref<MUIItem>(item)] {
        if (MUIItem* target = ref.Get()) target->Dispose();
    };
}

} // namespace

// --- settings and class-wide values ------------------------------------------------------------

MXMLProperty& MUIManager::XMLProperty() {
    // The store is opened on first use and again after ResetClassState has dropped it, so a new
    // manager reads its settings afresh. Fetch the reference anew rather than keeping it across a
    // reset.
    if (!_MProperty) _MProperty = MXMLProperty::Get(kCategory, MXMLProperty::TYPE::RESOURCES, false);
    return *_MProperty;
}

int MUIManager::layerNum() { return rt::Layers::NameToLayer(_layerName); }

rt::Camera* MUIManager::uiCamera() { return instance()->_uiCamera.Get(); }
rt::Transform* MUIManager::uiCanvasTrans() { return instance()->_uiCanvasTrans.Get(); }
rt::Transform* MUIManager::uiAbsoluteCanvasTrans() { return instance()->_uiAbsoluteCanvasTrans.Get(); }
rt::Transform* MUIManager::popupCanvasTrans() { return instance()->_popupCanvasTrans.Get(); }
MDim* MUIManager::dim() { return instance()->_dim.Get(); }
MLoading* MUIManager::loading() { return _loading.Get(); }

int MUIManager::CurrentUIContainerItemCount() {
    WRK_ASSERT(!_uiItemContainerList.empty(), "CurrentUIContainerItemCount needs a screen container: AddUI or OpenNewUIContainer first.");
    // Where the assertion does not stop the program, an empty stack counts as 0 instead of calling
    // back() on an empty vector, which is undefined.
    return _uiItemContainerList.empty() ? 0 : static_cast<int>(_uiItemContainerList.back().size());
}

int MUIManager::CurrentAbsoluteUIContainerItemCount() {
    WRK_ASSERT(!_absoluteUIItemContainerList.empty(), "CurrentAbsoluteUIContainerItemCount needs an absolute container.");
    return _absoluteUIItemContainerList.empty() ? 0 : static_cast<int>(_absoluteUIItemContainerList.back().size());
}

const MUIManager::Container* MUIManager::CurrentUIList() {
    // The pointer leads into the stack's vector, so opening or closing a container can invalidate
    // it. Use it at once and do not store it.
    return _uiItemContainerList.empty() ? nullptr : &_uiItemContainerList.back();
}
const MUIManager::Container* MUIManager::CurrentAbsoluteUIList() {
    return _absoluteUIItemContainerList.empty() ? nullptr : &_absoluteUIItemContainerList.back();
}
const MUIManager::Container* MUIManager::PrevUIList() {
    const size_t n = _uiItemContainerList.size();
    // The size test also protects the unsigned subtraction, which would wrap for 0 or 1. With
    // three containers the result is index 1, the one just under the top.
    return n < 2 ? nullptr : &_uiItemContainerList[n - 2];
}
const MUIManager::Container* MUIManager::PrevAbsoluteUIList() {
    const size_t n = _absoluteUIItemContainerList.size();
    return n < 2 ? nullptr : &_absoluteUIItemContainerList[n - 2];
}

MUIItem* MUIManager::currentPopup() {
    // The count and the list are kept separately, so both are checked before back() is used.
    if (_popupCount <= 0 || _popupItemList.empty()) return nullptr;
    return _popupItemList.back().Get();
}

MUIItem* MUIManager::prevPopup() {
    if (_popupCount < 2 || _popupItemList.size() < 2) return nullptr;
    // With popups A, B and C open in that order this gives B. createUI appends before transitionUI
    // runs, so there it is the popup just beneath the new one.
    return _popupItemList[_popupItemList.size() - 2].Get();
}

// --- start-up ------------------------------------------------------------------------------------

void MUIManager::ReadSettings() {
    MXMLProperty& settings = XMLProperty();
    // The scale is read as one number and spread over x, y and z: the default 33 gives (33, 33,
    // 33). MLoading puts this vector on its container.
    UIObjectScaleRevision = ReadSetting("UIObjectScaleRevision", 33.0f,
                                        [&](std::string_view k, float d) { return settings.GetFloat(k, d); });
    UIObjectScaleRevisionVector = glm::vec3(UIObjectScaleRevision);

    const std::string mode = ReadSetting<std::string>("MUIRenderMode", "ScreenSpaceCamera", [&](std::string_view k, const std::string& d) {
        return settings.GetString(k, d);
    });
    rt::ui::RenderMode parsed = rt::ui::RenderMode::ScreenSpaceCamera;
    if (!rt::ui::ParseRenderMode(mode, parsed)) {
        rt::Log::Error("[MUIManager] " + SettingsSource() + ": setting \"MUIRenderMode\" names no render mode ('" + mode +
                       "'; ScreenSpaceOverlay, ScreenSpaceCamera or WorldSpace); ScreenSpaceCamera is used");
        // Assigned again because a failed parse may have written something to parsed.
        parsed = rt::ui::RenderMode::ScreenSpaceCamera;
    }
    RenderMode = parsed;
    // The camera distance becomes the UI camera's far clip plane and the plane distance is where
    // the canvases lie in front of it. The second must stay below the first, as the defaults 1000
    // and 2000 do, or the canvases fall outside the camera's view.
    cameraDistance = ReadSetting("MUICameraDistance", int32_t{2000}, [&](std::string_view k, int32_t d) { return settings.GetInt(k, d); });
    planeDistance = ReadSetting("MUIPlaneDistance", int32_t{1000}, [&](std::string_view k, int32_t d) { return settings.GetInt(k, d); });
}

void MUIManager::Awake() {
    // The order matters. The reset drops the old settings store before ReadSettings opens a new
    // one, the settings give the render mode that decides whether a camera is made, the camera
    // must exist before the canvases that refer to it, and the dim needs the popup canvas as its
    // parent.
    ResetClassState();
    g_builder = this;

    ReadSettings();

    _go = gameObject();
    _trans = gameObject()->transform();
    // An unknown layer name can give a negative number, which is replaced by layer 0. Besides
    // being no valid layer, a negative value would make the shift for the culling mask below
    // undefined.
    const int layer = std::max(layerNum(), 0);
    _go->SetLayer(layer);

    if (RenderMode == rt::ui::RenderMode::ScreenSpaceCamera) {
        rt::GameObject* cameraGO = rt::GameObject::Create("MUICamera", _trans.Get());
        cameraGO->SetLayer(layer);
        rt::Camera* camera = cameraGO->AddComponent<rt::Camera>();
        // Only depth is cleared, so the picture the game's cameras have already drawn stays
        // visible behind the UI.
        camera->SetClearFlags(rt::CameraClearFlags::Depth);
        // The mask has the single bit of the UI layer, for example 32 for layer 5. This is why
        // createUI moves whole item trees onto that layer.
        camera->SetCullingMask(1u << layer);
        camera->SetOrthographic(true);
        // The orthographic size is half the visible height, so one world unit covers one pixel: a
        // screen 1080 pixels high gives 540.
        camera->SetOrthographicSize(static_cast<float>(rt::Screen::height()) * 0.5f);
        camera->SetFarClipPlane(static_cast<float>(cameraDistance));
        camera->SetAllowMSAA(false);
        camera->SetAllowHDR(false);
        camera->SetDepth(kUiCameraDepth);
        _uiCameraGO = cameraGO;
        _uiCamera = camera;
        // The UI's touch layer goes first: a press that lands on any UI graphic taking pointer
        // rays (a button, a popup, the dim) belongs to the UI and never reaches a gesture layer.
        kits::gesture::GestureKit::SetUiHitTester([](const glm::vec2& screen) { return rt::ui::EventSystem::IsPointerOverUI(screen); });
    }

    // The rising sorting orders put absolute items above the screens and popups above both. Keep
    // them distinct and in this order when adding a canvas.
    _uiCanvas = CreateCanvas("MUICanvas", 32765, _uiCanversGO, _uiCanvasTrans, _uiCanvasScaler);
    _uiAbsoluteCanvas = CreateCanvas("MUIAbsoluteCanvas", 32766, _uiAbsoluteCanversGO, _uiAbsoluteCanvasTrans, _uiAbsoluteCanvasScaler);
    _popupCanvas = CreateCanvas("MPopupCanvers", 32767, _popupCanversGO, _popupCanvasTrans, _popupCanvasScaler);

    _dim = MDim::CreateDim(std::string_view("UI"), DimColor, _popupCanvasTrans.Get());
}

// Builds one canvas object under the manager and hands its object, transform and scaler back
// through the reference parameters, the canvas itself as the result. RenderMode, planeDistance
// and, in camera mode, _uiCamera must be set before the call.
rt::ui::Canvas* MUIManager::CreateCanvas(const char* name, int sortingOrder, rt::Ref<rt::GameObject>& go,
                                         rt::Ref<rt::Transform>& trans, rt::Ref<rt::ui::CanvasScaler>& scaler) {
    const int layer = std::max(layerNum(), 0);
    rt::GameObject* object = rt::GameObject::CreateUI(name, _trans.Get());
    object->SetLayer(layer);
    rt::ui::Canvas* canvas = object->AddComponent<rt::ui::Canvas>();
    rt::ui::CanvasScaler* canvasScaler = object->AddComponent<rt::ui::CanvasScaler>();
    canvas->SetRenderMode(RenderMode);
    if (RenderMode == rt::ui::RenderMode::ScreenSpaceCamera) canvas->SetWorldCamera(_uiCamera.Get());
    canvas->SetSortingLayerName(ReadSetting<std::string>("MUISortingLayer", "UI", [](std::string_view k, const std::string& d) {
        return XMLProperty().GetString(k, d);
    }));
    canvas->SetSortingOrder(sortingOrder);
    canvas->SetPlaneDistance(static_cast<float>(planeDistance));
    canvasScaler->SetUiScaleMode(rt::ui::ScaleMode::ScaleWithScreenSize);
    canvasScaler->SetReferenceResolution(_referenceResolution);
    canvasScaler->SetScreenMatchMode(rt::ui::ScreenMatchMode::MatchWidthOrHeight);
    // A match of 0 scales by width alone: a screen half as wide as the reference resolution gives
    // a factor of 0.5 whatever its height.
    canvasScaler->SetMatchWidthOrHeight(0.0f);
    object->AddComponent<rt::ui::GraphicRaycaster>();
    go = object;
    trans = object->transform();
    scaler = canvasScaler;
    return canvas;
}

void MUIManager::OnDestroy() {
    // The lists are class-wide, so only the manager that built them may clear them. If a second
    // manager has woken meanwhile, g_builder points to it and the end of the first leaves its
    // state alone.
    if (g_builder != this) return;
    g_builder = nullptr;
    ResetClassState();
}

// Only forgets references: no item is hidden or disposed here. It runs both before a manager
// builds its state and when that manager is destroyed, so no list carries over from one to the
// next.
void MUIManager::ResetClassState() {
    _MProperty.reset();
    _uiCanvas = _uiAbsoluteCanvas = _popupCanvas = nullptr;
    _uiCanvasScaler = _uiAbsoluteCanvasScaler = _popupCanvasScaler = nullptr;
    _popupCount = 0;
    _uiItemContainerList.clear();
    _absoluteUIItemContainerList.clear();
    _popupItemList.clear();
    _loading = nullptr;
    _CurrentDragItem = nullptr;
}

// --- creating items ------------------------------------------------------------------------------

rt::GameObject* MUIManager::LoadTemplate(std::string_view path, const char* caller) {
    const std::shared_ptr<rt::Prefab> prefab = rt::Resources::Load<rt::Prefab>(path);
    rt::GameObject* root = prefab ? prefab->root() : nullptr;
    if (!root) rt::Log::Warning("[MUIManager] " + std::string(caller) + "() no UI template at : " + std::string(path));
    return root;
}

// Places a copy of the template under the canvas of its kind, registers it and appends it to the
// matching list, but starts no transition; callers pass the result to transitionUI where one is
// wanted. Null comes back for kind NONE, a missing template or a canvas that is gone, and then no
// list or count has changed.
MUIItem* MUIManager::createUI(UI_TYPE uiType, rt::GameObject* uiGO, bool useObjectPool, bool useDim) {
    rt::Transform* parent = nullptr;
    switch (uiType) {
    case UI_TYPE::POPUP: parent = _popupCanvasTrans.Get(); break;
    case UI_TYPE::ABSOLUTE_UI: parent = _uiAbsoluteCanvasTrans.Get(); break;
    case UI_TYPE::UI: parent = _uiCanvasTrans.Get(); break;
    case UI_TYPE::NONE: return nullptr;
    }
    if (!uiGO || !parent) return nullptr;

    rt::GameObject* instance = useObjectPool ? MObjectPool::Spawn(uiGO, parent) : rt::Instantiate(uiGO, parent);
    if (!instance) return nullptr;
    CopyLayout(uiGO, instance);

    const int layer = std::max(layerNum(), 0);
    if (!AllOnLayer(instance->transform(), layer)) SetLayerRecursively(instance->transform(), layer);

    MUIItem* item = instance->GetComponent<MUIItem>();
    // A template without the component still works: it gets a plain MUIItem with the default
    // transition settings.
    if (!item) item = instance->AddComponent<MUIItem>();

    switch (uiType) {
    case UI_TYPE::POPUP:
        // The count is raised before InitUI because a popup's depth includes itself: the first
        // popup gets 1, the second 2.
        ++_popupCount;
        item->InitUI(UI_TYPE::POPUP, _popupCount, useObjectPool);
        _popupItemList.emplace_back(item);
        if (useDim) {
            if (MDim* popupDim = _dim.Get()) {
                popupDim->show(DimAlpha, DimDelay, DimDuration);
                // The dim receives one less than the new popup's depth, so for a second popup, of
                // depth 2, it is given 1.
                popupDim->depth(_popupCount - 1);
            }
        }
        // The new popup has just been added to the same canvas, so the loading overlay is moved
        // behind it in sibling order, which draws it on top again.
        if (MLoading* overlay = _loading.Get()) overlay->transform()->SetAsLastSibling();
        break;
    case UI_TYPE::ABSOLUTE_UI:
        // Without an open container back() would be undefined, so the first item opens one itself.
        if (_absoluteUIItemContainerList.empty()) openNewContainer(_absoluteUIItemContainerList);
        item->InitUI(UI_TYPE::ABSOLUTE_UI, 0, useObjectPool);
        _absoluteUIItemContainerList.back().emplace_back(item);
        break;
    case UI_TYPE::UI:
        if (_uiItemContainerList.empty()) openNewContainer(_uiItemContainerList);
        // The size is taken before the item is appended, so the first screen in a container gets
        // depth 0 and the next gets 1.
        item->InitUI(UI_TYPE::UI, static_cast<int32_t>(_uiItemContainerList.back().size()), useObjectPool);
        _uiItemContainerList.back().emplace_back(item);
        break;
    case UI_TYPE::NONE: break;
    }
    return item;
}

void MUIManager::transitionUI(MUIItem* item) {
    if (!item) return;
    switch (item->type()) {
    case UI_TYPE::POPUP:
        // The popup underneath is hidden but stays in the list, which lets closePopup show it
        // again once this one is closed.
        if (MUIItem* below = prevPopup()) below->Hide(nullptr);
        item->Show(nullptr);
        break;
    case UI_TYPE::UI: item->Show(nullptr); break;
    // Absolute items get no transition here; a caller of AddAbsoluteUI that wants one calls Show
    // on the returned item.
    case UI_TYPE::ABSOLUTE_UI:
    case UI_TYPE::NONE: break;
    }
}

MUIItem* MUIManager::AddUI(std::string_view prefebPath) {
    // This overload loads through ResourceCache and always uses the object pool. A template that
    // cannot be loaded gives null.
    rt::GameObject* prefab = ResourceCache::Load<rt::GameObject>(prefebPath);
    if (!prefab) return nullptr;
    return AddUI(prefab, true);
}

MUIItem* MUIManager::AddUI(rt::GameObject* uiGO, bool useObjectPool) {
    if (!uiGO) return nullptr;
    MUIItem* item = createUI(UI_TYPE::UI, uiGO, useObjectPool, false);
    transitionUI(item);
    return item;
}

MUIItem* MUIManager::SwitchUI(std::string_view prefebPath, bool useObjectPool) {
    rt::GameObject* prefab = LoadTemplate(prefebPath, "SwitchUI");
    if (!prefab) return nullptr;
    return SwitchUI(prefab, useObjectPool);
}

MUIItem* MUIManager::SwitchUI(rt::GameObject* uiGO, bool useObjectPool) {
    if (!uiGO) return nullptr;
    // Only the top container is replaced; those below keep their place and are not shown. The old
    // items may still be hiding when the new screen starts to show. The new container makes the
    // screen's depth 0.
    closeUIContainer(_uiItemContainerList, false);
    openNewContainer(_uiItemContainerList);
    MUIItem* item = createUI(UI_TYPE::UI, uiGO, useObjectPool, false);
    transitionUI(item);
    return item;
}

MUIItem* MUIManager::AddAbsoluteUI(std::string_view prefebPath, bool useObjectPool) {
    rt::GameObject* prefab = LoadTemplate(prefebPath, "AddAbsoluteUI");
    if (!prefab) return nullptr;
    return AddAbsoluteUI(prefab, useObjectPool);
}

MUIItem* MUIManager::AddAbsoluteUI(rt::GameObject* uiGO, bool useObjectPool) {
    if (!uiGO) return nullptr;
    return createUI(UI_TYPE::ABSOLUTE_UI, uiGO, useObjectPool, false);
}

MUIItem* MUIManager::ShowPopup(std::string_view prefebPath, bool useObjectPool, bool useDim) {
    rt::GameObject* prefab = LoadTemplate(prefebPath, "ShowPopup");
    if (!prefab) return nullptr;
    return ShowPopup(prefab, useObjectPool, useDim);
}

MUIItem* MUIManager::ShowPopup(rt::GameObject* popup, bool useObjectPool, bool useDim) {
    if (!popup) return nullptr;
    MUIItem* item = createUI(UI_TYPE::POPUP, popup, useObjectPool, useDim);
    transitionUI(item);
    return item;
}

// --- alert, confirm, curtain, loading ---------------------------------------------------------------

MAlert* MUIManager::ShowAlert(std::string_view title, std::string_view description) {
    return ShowAlert(title, description, nullptr);
}

MAlert* MUIManager::ShowAlert(std::string_view title, std::string_view description, Callback callback) {
    // With alerts ignored the callback is dropped without being run, so callers must accept null
    // and not wait for it.
    if (IgnoreAlert) return nullptr;
    rt::GameObject* prefab = GetUI("Alert");
    if (!prefab) return nullptr;
    // Checked on the template before ShowPopup, so a wrong template is refused before a popup is
    // opened and counted.
    if (!MAssert::AssertNotNull(prefab->GetComponent<MAlert>(), "the Alert template has no MAlert")) return nullptr;
    auto* alert = dynamic_cast<MAlert*>(ShowPopup(prefab, true, true));
    // The texts are set after ShowPopup, so the first step of the show has already run by then.
    // Doing it on every call also replaces what a pooled copy held from its last use.
    if (alert) alert->initData(std::move(callback), title, description);
    return alert;
}

MConfirm* MUIManager::ShowConfirm(std::string_view title, std::string_view description, std::string_view okLabel,
                                  std::string_view cancelLabel, Callback okCallback, Callback cancelCallback) {
    rt::GameObject* prefab = GetUI("Confirm");
    if (!prefab) return nullptr;
    if (!MAssert::AssertNotNull(prefab->GetComponent<MConfirm>(), "the Confirm template has no MConfirm")) return nullptr;
    // ShowPopup returns the copy's MUIItem, or null when it could not be made; dynamic_cast passes
    // that null on, so initData is skipped.
    auto* confirm = dynamic_cast<MConfirm*>(ShowPopup(prefab, true, true));
    if (confirm) confirm->initData(title, description, okLabel, cancelLabel, std::move(okCallback), std::move(cancelCallback));
    return confirm;
}

MCurtain* MUIManager::showCurtain(const glm::vec4& color, float startAlpha, float endAlpha, float duration) {
    return MCurtain::Create(color, startAlpha, endAlpha, duration, _popupCanvasTrans.Get());
}

void MUIManager::showLoading(float delay, bool withDim) {
    // The overlay is made on the first call and reused later. Its Awake leaves it inactive, and
    // show below activates it. Being created last under the popup canvas it lies above the popups
    // already open, and createUI keeps it there for later ones.
    if (!_loading) {
        rt::GameObject* object = rt::GameObject::CreateUI("MLoading", _popupCanvasTrans.Get());
        object->SetLayer(std::max(layerNum(), 0));
        object->transform()->SetLocalScale(glm::vec3(1.0f));
        _loading = object->AddComponent<MLoading>();
    }
    if (MLoading* overlay = _loading.Get()) overlay->show(delay, withDim);
}

void MUIManager::hideLoading() {
    if (MLoading* overlay = _loading.Get()) overlay->hide();
}

// --- containers --------------------------------------------------------------------------------------

void MUIManager::openNewContainer(std::vector<Container>& stack) { stack.emplace_back(); }

// With immediate set the items are disposed at once; otherwise each one hides first and is
// disposed when its hide ends. Entries whose object is already gone are skipped. An item that asks
// to be closed meanwhile is no longer found in the stack, so nothing is done twice.
void MUIManager::closeUIContainer(std::vector<Container>& stack, bool immediate) {
    if (stack.empty()) return;
    // Off the stack first: what the items' callbacks do then sees the stack as it will be.
    const Container top = std::move(stack.back());
    stack.pop_back();
    for (const rt::Ref<MUIItem>& entry : top) {
        MUIItem* item = entry.Get();
        if (!item) continue;
        if (immediate) {
            item->Dispose();
        } else {
            item->Hide(DisposeWhenDone(item));
        }
    }
}

void MUIManager::closeTopContainer(std::vector<Container>& stack) {
    closeUIContainer(stack, false);
    if (stack.empty()) return;
    // A copy is walked because a Show can finish within the call and run callbacks that open or
    // close containers, which would invalidate a reference into the stack.
    const Container shown = stack.back();
    for (const rt::Ref<MUIItem>& entry : shown) {
        if (MUIItem* item = entry.Get()) item->Show(nullptr);
    }
}

void MUIManager::OpenNewUIContainer() {
    if (!_uiItemContainerList.empty()) {
        const Container top = _uiItemContainerList.back();
        for (const rt::Ref<MUIItem>& entry : top) {
            // The items are hidden without being disposed and their container stays on the stack,
            // so CloseUIContainer can show them again.
            if (MUIItem* item = entry.Get()) item->Hide(nullptr);
        }
    }
    openNewContainer(_uiItemContainerList);
}

void MUIManager::CloseUIContainer() { closeTopContainer(_uiItemContainerList); }

// Only the top container gets its hide transition; the ones beneath are disposed at once. With A,
// B and C stacked, C hides while B and A go immediately, and none of them is shown on the way.
void MUIManager::CloseAllUIContainer() {
    closeUIContainer(_uiItemContainerList, false);
    while (!_uiItemContainerList.empty()) closeUIContainer(_uiItemContainerList, true);
}

void MUIManager::OpenNewAbsoluteUIContainer() {
    if (!_absoluteUIItemContainerList.empty()) {
        const Container top = _absoluteUIItemContainerList.back();
        for (const rt::Ref<MUIItem>& entry : top) {
            // As for screens, the items are only hidden and the container keeps them for
            // CloseAbsoluteUIContainer.
            if (MUIItem* item = entry.Get()) item->Hide(nullptr);
        }
    }
    openNewContainer(_absoluteUIItemContainerList);
}

void MUIManager::CloseAbsoluteUIContainer() { closeTopContainer(_absoluteUIItemContainerList); }

// --- closing -------------------------------------------------------------------------------------------

void MUIManager::Close(MUIItem* item) {
    if (!item) return;
    // The kind stored by InitUI picks the list to search. An item that was never registered has
    // kind NONE and is left alone.
    switch (item->type()) {
    case UI_TYPE::UI: closeItem(_uiItemContainerList, item); break;
    case UI_TYPE::ABSOLUTE_UI: closeItem(_absoluteUIItemContainerList, item); break;
    case UI_TYPE::POPUP: closePopup(item); break;
    case UI_TYPE::NONE: break;
    }
}

void MUIManager::closeItem(std::vector<Container>& stack, MUIItem* item) {
    // Searches from the top down, where the item most likely is. The test lowers i after
    // comparing, so a stack of three visits 2, 1 and 0, and the unsigned index stops without
    // wrapping.
    for (size_t i = stack.size(); i-- > 0;) {
        if (!Find(stack[i], item)) continue;
        // The item leaves its container, and the two facts below are noted, before Hide, because a
        // hide that needs no waiting runs its callbacks inside the call and they may change the
        // stack.
        Erase(stack[i], item);
        const bool emptied = stack[i].empty();
        const bool wasTop = i + 1 == stack.size();
        item->Hide(DisposeWhenDone(item));
        // After those callbacks the index may be out of range or the container filled again, so
        // both are checked before it is removed.
        if (!emptied || i >= stack.size() || !stack[i].empty()) return;
        stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
        // The container below is shown only if the emptied one was on top. With A under B, closing
        // B's last item shows A again; closing A's last item while B is open just removes A's
        // container.
        if (wasTop && !stack.empty()) {
            const Container shown = stack.back();
            for (const rt::Ref<MUIItem>& entry : shown) {
                if (MUIItem* next = entry.Get()) next->Show(nullptr);
            }
        }
        return;
    }
}

void MUIManager::closePopup(MUIItem* item) {
    // A popup that has already left the list is ignored, so a repeated close does not lower the
    // count twice.
    if (!Find(_popupItemList, item)) return;
    item->Hide(DisposeWhenDone(item));
    Erase(_popupItemList, item);
    _popupCount = std::max(_popupCount - 1, 0);
    MDim* popupDim = _dim.Get();
    // The dim follows the new count: closing one of two popups leaves a count of 1 and gives the
    // dim 0.
    if (popupDim) popupDim->depth(_popupCount - 1);
    if (_popupCount > 0) {
        // This undoes the Hide that transitionUI gave this popup when another opened over it. The
        // dim stays up until the last popup is closed.
        if (MUIItem* top = currentPopup()) top->Show(nullptr);
    } else if (popupDim) {
        popupDim->hide(0.5f);
    }
}

void MUIManager::ClosePopup() {
    if (_popupCount <= 0) return;
    // The last popup sits at count minus one, so with three open it is index 2. The range check
    // covers a list shorter than the count.
    const size_t index = static_cast<size_t>(_popupCount - 1);
    if (index >= _popupItemList.size()) return;
    Close(_popupItemList[index].Get());
}

void MUIManager::CloseAllPopup() {
    if (_popupCount <= 0) return;
    const Container popups = std::move(_popupItemList);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly. List and count
    // are both reset before the loop, so callbacks run by Dispose see no open popups.
    _popupItemList.clear();
    _popupCount = 0;
    for (const rt::Ref<MUIItem>& entry : popups) {
        // The popups are disposed without a hide transition; only the dim fades out.
        if (MUIItem* item = entry.Get()) item->Dispose();
    }
    if (MDim* popupDim = _dim.Get()) popupDim->hide(0.5f);
}

// Forgets the popups and the overlay without closing or disposing them. With the popup canvas
// reference gone, createUI finds no parent for a popup, so ShowPopup returns null from then on.
void MUIManager::Dispose() {
    _popupCount = 0;
    _popupItemList.clear();
    _loading = nullptr;
    _popupCanvasTrans = nullptr;
}

// --- look-ups --------------------------------------------------------------------------------------------

rt::GameObject* MUIManager::GetUI(std::string_view uiName) {
    // Two look-ups: the settings turn the name into a resource path, then the cache loads the
    // template there. A name without a setting is reported with that name and gives null.
    const std::optional<std::string> uiPath = XMLProperty().GetString(uiName);
    if (!MAssert::AssertNotNull(uiPath, "uiPath is null with uiName : " + std::string(uiName))) return nullptr;
    return ResourceCache::Load<rt::GameObject>(*uiPath);
}

void MUIManager::OnDimClick() {
    // Only the topmost popup hears the click, and its own useDimClick decides whether it closes.
    // With no popup open nothing happens.
    if (MUIItem* top = currentPopup()) top->OnDimClick();
}

} // namespace M
