/*
 * Runs the busy overlay as two routines, one that shows and one that hides, of which at most one
 * is kept at a time. Awake builds the dim and the scaled container with the indicator, then leaves
 * the object inactive, so it must run before show or hide. Starting either routine first disposes
 * the opposite one. Both routines hold a Ref to the overlay and resolve it again after their wait,
 * so an overlay destroyed meanwhile just ends them.
 */
#include "M/UI/MLoading.h"

#include "M/Core/MXMLProperty.h"
#include "M/Routine/MCoroutineTime.h"
#include "M/Routine/MCoroutiner.h"
#include "M/UI/MDim.h"
#include "M/UI/MUIManager.h"
#include "kits/tween/TransformTweens.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>

RT_REGISTER_COMPONENT(M::MLoading, "M.MLoading");

namespace M {
namespace {

void SetLayerRecursively(rt::Transform* transform, int layer) {
    transform->gameObject()->SetLayer(layer);
    for (rt::Transform* child : transform->children()) SetLayerRecursively(child, layer);
}

// Drops a finished routine's handle, unless a newer routine took its place meanwhile.
void ForgetIfSame(std::shared_ptr<IMCoroutine>& kept, const IMCoroutine* finished) {
    if (kept.get() == finished) kept.reset();
}

void DisposeRoutine(std::shared_ptr<IMCoroutine>& kept) {
    if (!kept) return;
    // The handle is moved out before Dispose, so a completion callback that runs during it finds
    // the member already empty. The local pointer keeps the routine alive until Dispose returns.
    const std::shared_ptr<IMCoroutine> running = std::move(kept);
    running->Dispose();
}

} // namespace

MLoading::LoadingAnimationType MLoading::ReadType(const char* key) {
    const std::optional<std::string> name = MUIManager::XMLProperty().GetString(key);
    // A missing setting and "NONE" are both silent. The comparison is exact, so "scale" in lower
    // case falls through to the warning.
    if (!name || *name == "NONE") return LoadingAnimationType::NONE;
    if (*name == "SCALE") return LoadingAnimationType::SCALE;
    if (*name == "FADE") return LoadingAnimationType::FADE;
    rt::Log::Warning("[MLoading] setting \"" + std::string(key) + "\" of MXMLProperty/MUIManager names no animation type ('" +
                     *name + "'; NONE, SCALE or FADE); NONE is used");
    return LoadingAnimationType::NONE;
}

void MLoading::Awake() {
    go = gameObject();
    const int layer = std::max(MUIManager::layerNum(), 0);
    go->SetLayer(layer);
    _rectTrans = go->rectTransform();
    if (rt::RectTransform* rect = _rectTrans.Get()) {
        rect->Stretch();
        rect->SetAnchoredPosition({0.0f, 0.0f});
    }

    // The dim is created before the container, which makes it the earlier sibling and puts it
    // behind the indicator.
    _dim = MDim::CreateDim(layer, _loadingDimColor, go->transform());

    rt::GameObject* container = rt::GameObject::CreateUI("Container", go->transform());
    container->SetLayer(layer);
    container->transform()->SetLocalScale(MUIManager::instance()->UIObjectScaleRevisionVector);
    _loadingGOContainer = container;

    if (rt::GameObject* prefab = MUIManager::GetUI("Loading")) {
        rt::GameObject* indicator = rt::Instantiate(prefab, container->transform());
        // The template may carry other layers. The UI camera's culling mask holds one layer only,
        // so a child left elsewhere would not be drawn.
        SetLayerRecursively(indicator->transform(), layer);
        _loadingGO = indicator;
    }

    _showAnimationType = ReadType("Loading_showAnimation");
    _hideAnimationType = ReadType("Loading_hideAnimation");

    go->SetActive(false);
}

void MLoading::OnDestroy() {
    // Both routines and the tween are stopped here because they act on the dim and the container,
    // which go away with this object.
    DisposeRoutine(_showCoroutine);
    DisposeRoutine(_hideCoroutine);
    _animationTween.Kill();
}

void MLoading::setLayer(int layer) {
    if (rt::GameObject* self = go.Get()) SetLayerRecursively(self->transform(), layer);
}

void MLoading::dimColor(const glm::u8vec4& color) {
    _loadingDimColor = color;
    if (MDim* d = _dim.Get()) d->textureColor(color);
}

bool MLoading::IsShowing() const { return _showCoroutine && _showCoroutine->state() == COROUTINE_STATE::PROCESSING; }
bool MLoading::IsHiding() const { return _hideCoroutine && _hideCoroutine->state() == COROUTINE_STATE::PROCESSING; }

void MLoading::show(float delay, bool withDim) {
    // The hide must go first: if it ran on, its last step would deactivate the overlay that is
    // being shown.
    DisposeRoutine(_hideCoroutine);
    if (IsShowing()) return;
    const rt::Ref<MLoading> self(this);
    std::shared_ptr<IMCoroutine> routine = MCoroutiner::StartCoroutine(
        ShowRoutine(self, delay, withDim),
        [self](IMCoroutine* finished) {
            if (MLoading* overlay = self.Get()) ForgetIfSame(overlay->_showCoroutine, finished);
        },
        true);
    // The first step runs inside StartCoroutine, so the routine can be finished already and its
    // callback past. Storing it then would leave a handle that nothing clears.
    if (routine && routine->state() == COROUTINE_STATE::PROCESSING) _showCoroutine = std::move(routine);
}

void MLoading::hide() {
    DisposeRoutine(_showCoroutine);
    if (IsHiding()) return;
    const rt::Ref<MLoading> self(this);
    std::shared_ptr<IMCoroutine> routine = MCoroutiner::StartCoroutine(
        HideRoutine(self),
        [self](IMCoroutine* finished) {
            if (MLoading* overlay = self.Get()) ForgetIfSame(overlay->_hideCoroutine, finished);
        },
        true);
    if (routine && routine->state() == COROUTINE_STATE::PROCESSING) _hideCoroutine = std::move(routine);
}

MEnumerator MLoading::ShowRoutine(rt::Ref<MLoading> self, float delay, bool withDim) {
    MLoading* overlay = self.Get();
    if (!overlay) co_return;
    overlay->go->SetActive(true);
    if (withDim) {
        if (MDim* d = overlay->_dim.Get()) d->show(1.0f, delay, ShowDimDuration);
    }
    co_yield std::make_shared<MCoroutineTime>(delay);
    overlay = self.Get();
    if (!overlay) co_return;
    // A shrink started by a cancelled SCALE hide would otherwise keep changing the container's
    // scale after the reset below.
    overlay->_animationTween.Kill();
    if (overlay->_showAnimationType != LoadingAnimationType::SCALE) {
        if (rt::GameObject* container = overlay->_loadingGOContainer.Get()) {
            container->transform()->SetLocalScale(MUIManager::instance()->UIObjectScaleRevisionVector);
        }
    }
}

MEnumerator MLoading::HideRoutine(rt::Ref<MLoading> self) {
    MLoading* overlay = self.Get();
    if (!overlay) co_return;
    overlay->_animationTween.Kill();
    if (overlay->_hideAnimationType == LoadingAnimationType::SCALE) {
        if (rt::GameObject* container = overlay->_loadingGOContainer.Get()) {
            overlay->_animationTween = kits::tween::Scale(container->transform(), 0.0f, hideDimDuration);
        }
    }
    if (MDim* d = overlay->_dim.Get()) d->hide(hideDimDuration);
    // The wait lasts as long as the scale-out and the dim's fade; a shorter one would deactivate
    // the object before they end.
    co_yield std::make_shared<MCoroutineTime>(hideDimDuration);
    overlay = self.Get();
    if (!overlay) co_return;
    overlay->go->SetActive(false);
}

} // namespace M
