/*
 * Runs the life of a UI item: InitUI registers it, Show and Hide play transitions, and Dispose
 * ends its use. StartTransition runs a coroutine that drives a tween or clip and, when that is
 * over, sets `uiState`; the state change then raises the matching callback through
 * StateChangeHandler. Two handles track work in progress, `_transitionCoroutine` for the routine
 * and `_transitionTween` for the tween it waits on, and ending the routine leaves the tween alive,
 * so teardown must deal with both.
 */
#include "M/UI/MUIItem.h"

#include "M/Pool/MObjectPool.h"
#include "M/Routine/MCoroutiner.h"
#include "M/UI/MUIManager.h"
#include "kits/tween/TransformTweens.h"
#include "kits/tween/ValueTweens.h"
#include "rt/anim/Animation.h"
#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/CanvasGroup.h"

#include <typeindex>

RT_REGISTER_COMPONENT(M::MUIItem, "M.MUIItem");

namespace M {

// The transition routines. They take the item as a handle and look at it again after every wait,
// so an item destroyed meanwhile ends its routine quietly.
struct MUIItemTransitions {
    static kits::tween::Tween Style(MUIItem& item, kits::tween::Tween tween) {
        // Unscaled time lets tweened transitions run while the game's time scale is 0. The handle
        // is stored so that Dispose and OnDestroy can kill the tween.
        tween.SetEase(item.transitionEase).SetUnscaledTime();
        item._transitionTween = tween;
        return tween;
    }

    static kits::tween::Tween Fade(MUIItem& item, float to) {
        rt::ui::CanvasGroup* group = item.canvasGroup();
        const rt::Ref<rt::ui::CanvasGroup> ref(group);
        return Style(item, kits::tween::FloatTo(
                               group, [ref] { return ref->alpha(); }, [ref](const float& a) { ref->SetAlpha(a); }, to,
                               item.transitionDuration));
    }

    static kits::tween::Tween Scale(MUIItem& item, const glm::vec3& to) {
        return Style(item, kits::tween::Scale(item.transform(), to, item.transitionDuration));
    }

    static kits::tween::Tween Move(MUIItem& item, const glm::vec3& to) {
        rt::Transform* transform = item.transform();
        const rt::Ref<rt::Transform> ref(transform);
        return Style(item, kits::tween::To<glm::vec3>(
                               transform, [ref] { return ref->localPosition(); },
                               [ref](const glm::vec3& p) { ref->SetLocalPosition(p); }, to, item.transitionDuration,
                               /*snapping=*/false));
    }

    static MEnumerator ShowRoutine(rt::Ref<MUIItem> self) {
        MUIItem* item = self.Get();
        // An item already shown ends here without a wait, so its transition isn't replayed. The
        // state changes to SHOW only at the end of the routine, not when the transition starts.
        if (!item || item->state() == MUIItem::STATE::SHOW) co_return;
        // Activated first, then given its start pose below with no wait between, so no frame
        // passes with the item active in its old pose.
        item->go()->SetActive(true);
        switch (item->transitionType) {
        case TRANSITION_TYPE::NONE:
            co_yield rt::WaitForEndOfFrame{};
            break;
        case TRANSITION_TYPE::ALPHA:
            item->canvasGroup()->SetAlpha(item->transitionStartValue);
            co_yield Fade(*item, item->transitionEndValue);
            break;
        case TRANSITION_TYPE::SCALE:
            item->transform()->SetLocalScale(glm::vec3(0.0f));
            co_yield Scale(*item, item->transitionEndVector);
            break;
        case TRANSITION_TYPE::MOVE:
            item->transform()->SetLocalPosition(item->transitionStartVector);
            co_yield Move(*item, item->transitionEndVector);
            break;
        case TRANSITION_TYPE::ANIMATION:
            if (rt::Animation* anim = item->transitionAnim.Get()) {
                // Pose the first frame, then play forwards from the start.
                anim->Play();
                anim->Sample();
                anim->Stop();
                // HideRoutine leaves the speeds at -1, so they must be set forwards again before a
                // show.
                for (rt::AnimationState& state : anim->states()) state.speed = 1.0f;
                anim->Play();
                const rt::Ref<rt::Animation> ref(anim);
                while (ref && ref->isPlaying()) co_yield nullptr;
            }
            break;
        }
        // The item may have been destroyed during the wait, which would leave the old pointer
        // dangling; only the handle can tell.
        item = self.Get();
        if (item) item->uiState.setState(MUIItem::STATE::SHOW);
    }

    static MEnumerator HideRoutine(rt::Ref<MUIItem> self) {
        MUIItem* item = self.Get();
        if (!item || item->state() == MUIItem::STATE::HIDE) co_return;
        switch (item->transitionType) {
        case TRANSITION_TYPE::ALPHA:
            co_yield Fade(*item, item->transitionStartValue);
            break;
        case TRANSITION_TYPE::SCALE:
            co_yield Scale(*item, item->transitionStartVector);
            break;
        case TRANSITION_TYPE::MOVE:
            co_yield Move(*item, item->transitionStartVector);
            break;
        case TRANSITION_TYPE::ANIMATION:
            if (rt::Animation* anim = item->transitionAnim.Get()) {
                // Play backwards from the end.
                for (rt::AnimationState& state : anim->states()) {
                    // Playing backwards has to begin at the end of the clip: at speed -1,
                    // normalized time runs from 1 down to 0.
                    state.SetNormalizedTime(1.0f);
                    state.speed = -1.0f;
                }
                anim->Play();
                const rt::Ref<rt::Animation> ref(anim);
                while (ref && ref->isPlaying()) co_yield nullptr;
            }
            break;
        // Nothing to wait for: the routine runs straight through to the deactivation, unlike a
        // NONE show, which waits for the end of the frame.
        case TRANSITION_TYPE::NONE:
            break;
        }
        item = self.Get();
        if (!item) co_return;
        // Deactivated before the state changes, so HideComplete finds the object already inactive.
        item->go()->SetActive(false);
        item->uiState.setState(MUIItem::STATE::HIDE);
    }
};

MUIItem::MUIItem() : uiState(this, STATE::NONE) {}

MUIItem::~MUIItem() = default;

void MUIItem::Awake() {
    _go = gameObject();
    _rectTrans = gameObject()->rectTransform();
}

void MUIItem::OnDestroy() {
    if (_transitionCoroutine) {
        // Moved to a local first, so the member is already empty while Dispose runs and the
        // routine object lives until the call is over.
        const std::shared_ptr<IMCoroutine> running = std::move(_transitionCoroutine);
        running->Dispose();
    }
    _transitionTween.Kill();
}

// Falls back to the component's own object, so it also works before Awake has filled the handle;
// rectTrans does the same.
rt::GameObject* MUIItem::go() const { return _go ? _go.Get() : gameObject(); }

rt::RectTransform* MUIItem::rectTrans() const { return _rectTrans ? _rectTrans.Get() : gameObject()->rectTransform(); }

// Adds a canvas group on first need and keeps it, so items that never fade don't have to carry
// one.
rt::ui::CanvasGroup* MUIItem::canvasGroup() {
    if (rt::ui::CanvasGroup* group = _canvasGroup.Get()) return group;
    rt::ui::CanvasGroup* group = gameObject()->GetComponent<rt::ui::CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<rt::ui::CanvasGroup>();
    _canvasGroup = group;
    return group;
}

bool MUIItem::IsRegistered() const {
    const STATE s = uiState.current();
    return s == STATE::ADDED || s == STATE::SHOW || s == STATE::HIDE;
}

bool MUIItem::IsTransitioning() const {
    return _transitionCoroutine && _transitionCoroutine->state() == COROUTINE_STATE::PROCESSING;
}

std::string_view MUIItem::ClassName() const {
    // typeid of `*this` gives the most derived class, so a registered subclass reports its own
    // short name and an unregistered one reports "MUIItem".
    const rt::ComponentType* type = rt::TypeRegistry::Find(std::type_index(typeid(*this)));
    return type ? std::string_view(type->shortName) : std::string_view("MUIItem");
}

void MUIItem::InitUI(UI_TYPE type, int32_t depth, bool useObjectPool) {
    // A second call on a registered item changes nothing, not even the depth. REMOVED doesn't
    // count as registered, so a recycled item can be initialised again.
    if (IsRegistered()) return;
    _type = type;
    _depth = depth;
    _useObjectPool = useObjectPool;
    // Added before the state becomes ADDED, or AddComplete would miss that change. AddComplete
    // must therefore be set before InitUI is called.
    _stateHandler = uiState.addStateChangeHandler([this](StateHolder& state) { StateChangeHandler(state); });
    uiState.setState(STATE::ADDED);
}

// Runs the callback of the state just entered. For a show or hide this happens inside the routine,
// so ShowComplete or HideComplete comes before the completion passed to Show or Hide.
void MUIItem::StateChangeHandler(StateHolder& state) {
    // A copy: the callback may replace or clear itself.
    Callback callback;
    switch (state.current()) {
    case STATE::ADDED: callback = AddComplete; break;
    case STATE::SHOW: callback = ShowComplete; break;
    case STATE::HIDE: callback = HideComplete; break;
    case STATE::REMOVED: callback = RemoveComplete; break;
    case STATE::NONE: break;
    }
    if (callback) callback();
}

void MUIItem::Show(Callback complete) {
    // An unregistered item ignores the call and drops `complete` without running it; Hide behaves
    // the same way.
    if (!IsRegistered()) return;
    StartTransition(true, std::move(complete));
}

void MUIItem::Hide(Callback complete) {
    if (!IsRegistered()) return;
    StartTransition(false, std::move(complete));
}

MEnumerator MUIItem::ShowAnimationStart() { return MUIItemTransitions::ShowRoutine(rt::Ref<MUIItem>(this)); }
MEnumerator MUIItem::HideAnimationStart() { return MUIItemTransitions::HideRoutine(rt::Ref<MUIItem>(this)); }

void MUIItem::StartTransition(bool show, Callback complete) {
    if (_transitionCoroutine) {
        // Its completion is dropped; a tween it started plays on to its end.
        const std::shared_ptr<IMCoroutine> running = std::move(_transitionCoroutine);
        running->Dispose();
    }
    const rt::Ref<MUIItem> self(this);
    auto done = [self, complete = std::move(complete)](IMCoroutine* finished) {
        if (complete) complete();
        // `complete` may itself start a transition. If a show's completion calls Hide, the member
        // already holds the hide routine here; comparing it with `finished` keeps that one from
        // being dropped. The item is looked up after the call because the completion may also
        // destroy it.
        if (MUIItem* item = self.Get(); item && item->_transitionCoroutine.get() == finished) item->_transitionCoroutine.reset();
    };
    std::shared_ptr<IMCoroutine> routine =
        MCoroutiner::StartCoroutine(show ? ShowAnimationStart() : HideAnimationStart(), std::move(done), true);
    // A transition that needed no waiting has already finished (and run its completion).
    if (routine && routine->state() == COROUTINE_STATE::PROCESSING) _transitionCoroutine = std::move(routine);
}

void MUIItem::Dispose() {
    if (!IsRegistered()) return;
    // A transition still running would otherwise finish on the removed item (and, for a pooled
    // one, leave it looking registered when the pool hands it out again).
    if (_transitionCoroutine) {
        const std::shared_ptr<IMCoroutine> running = std::move(_transitionCoroutine);
        running->Dispose();
    }
    _transitionTween.Kill();
    if (_useObjectPool) {
        // The object is handed over before RemoveComplete runs, so that callback must not treat
        // the item as still in use. The members are still used below, so neither branch may free
        // the item at once.
        MObjectPool::Recycle(go());
    } else {
        rt::Destroy(go());
    }
    // Set while the handler is still attached, so RemoveComplete is raised. Handler and callbacks
    // are then cleared, so a pooled item doesn't carry them into its next use; whoever takes it
    // must set them again.
    uiState.setState(STATE::REMOVED);
    uiState.clearStateChangeHandler();
    _stateHandler = 0;
    AddComplete = nullptr;
    ShowComplete = nullptr;
    HideComplete = nullptr;
    RemoveComplete = nullptr;
}

void MUIItem::Close() { MUIManager::instance()->Close(this); }

void MUIItem::OnDimClick() {
    if (useDimClick) Close();
}

// Returns the item so that calls can be chained. The routines read the type when they start, so a
// change affects the next show or hide, not one already running.
MUIItem* MUIItem::SetAnimation(TRANSITION_TYPE animationType) {
    transitionType = animationType;
    return this;
}

MUIItem* MUIItem::SetEase(kits::tween::Ease ease) {
    transitionEase = ease;
    return this;
}

void MUIItem::Reflect(rt::FieldVisitor& v) {
    v("transitionType", transitionType);
    v("transitionDuration", transitionDuration);
    v("transitionStartVector", transitionStartVector);
    v("transitionEndVector", transitionEndVector);
    v("transitionStartValue", transitionStartValue);
    v("transitionEndValue", transitionEndValue);
    v("transitionEase", transitionEase);
    v("transitionAnim", transitionAnim);
    v("useDimClick", useDimClick);
}

} // namespace M
