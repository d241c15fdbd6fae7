#pragma once
// MUIItem: the component at the root of every screen and popup.
//
// It holds what the UI root (MUIManager) needs to place, show, hide and remove an item: its kind
// (UI_TYPE), its depth inside its layer, whether its object came from the object pool, a
// five-state life-cycle state and a show/hide transition whose parameters come from the template.
//
//   NONE --InitUI--> ADDED --show ends--> SHOW <--hide ends / show ends--> HIDE --Dispose--> REMOVED
//
// SHOW and HIDE mean a transition has finished; while one runs the state keeps its old value. The
// object is active from the first step of a show until the end of a hide. Calls on an item that is
// not registered (Show, Hide, Dispose) do nothing and never run their completion.
//
// A game screen derives from MUIItem, overrides only the screen hooks Init / Release / Refresh,
// wires its buttons once, in Start (Init runs on every show of a pooled copy, so listeners added
// there would pile up), and lists its own fields after the base's in Reflect:
//
//   class StoreUI : public M::MUIItem {
//   public:
//       void Start() override { m_close->AddClickListener([this] { Close(); }); }
//       void Reflect(rt::FieldVisitor& v) override { MUIItem::Reflect(v); v("m_close", m_close); }
//   private:
//       rt::Ref<rt::ui::Button> m_close;
//   };
//   RT_REGISTER_COMPONENT(Quarr::View::StoreUI, "Quarr.View.StoreUI");   // in the .cpp
//
// Template fields (a template without them uses the defaults below): transitionType (0 NONE,
// 1 ALPHA, 2 SCALE, 3 MOVE, 10 ANIMATION), transitionDuration (seconds), transitionStartVector,
// transitionEndVector (local positions for MOVE; SCALE hides to the start vector and shows from
// zero to the end vector), transitionStartValue / transitionEndValue (hidden / shown alpha for
// ALPHA), transitionEase (kits::tween::Ease as an integer; 1 linear), transitionAnim (a reference
// to an rt.Animation), useDimClick.
//
// Transitions are registered routines of the framework's routine runtime: the first step runs
// inside Show / Hide (so a transition that needs no waiting has finished, and its completion has
// run, when the call returns), then one step per frame after the components' updates. Tweens run
// on unscaled time with transitionEase, so they play while the game's time is stopped.
// Main thread only.

#include "M/Core/MState.h"
#include "M/Routine/IMCoroutine.h"
#include "M/Routine/MEnumerator.h"
#include "M/UI/MUIDefine.h"
#include "kits/tween/Ease.h"
#include "kits/tween/Tween.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace rt {
class Animation;
class GameObject;
class RectTransform;
namespace ui {
class CanvasGroup;
}
} // namespace rt

namespace M {

class MUIItem : public rt::Behaviour {
public:
    enum class STATE : int32_t { NONE = 0, ADDED = 1, SHOW = 2, HIDE = 3, REMOVED = 4 };
    using Callback = std::function<void()>;
    using StateHolder = MState<MUIItem, STATE>;

    MUIItem();
    ~MUIItem() override;

    // --- placement (the UI root) ---------------------------------------------------------------

    // Registers the item: stores the three values, listens to its own state and enters ADDED.
    // Ignored while registered. Depth: for a popup the number of open popups including it, for a
    // screen the number of items already in its container, for an absolute item 0.
    void InitUI(UI_TYPE type, int32_t depth, bool useObjectPool);

    // Starts the show / hide transition, replacing (and dropping the completion of) one that is
    // running; `complete` (may be empty) runs when it has finished.
    virtual void Show(Callback complete);
    virtual void Hide(Callback complete);
    // Hands the object back to the pool (pooled items) or destroys it at the end of the frame,
    // enters REMOVED, then forgets its state listeners and the four callbacks.
    virtual void Dispose();
    // Asks the UI root to close this item (hide, then dispose).
    void Close();
    // The root calls it on the topmost popup; closes the popup when useDimClick is set.
    virtual void OnDimClick();

    // Chaining setters of the transition.
    MUIItem* SetAnimation(TRANSITION_TYPE animationType);
    MUIItem* SetEase(kits::tween::Ease ease);

    // --- screen hooks (the game's screen stack); empty here ------------------------------------

    // Right after the item was created (its show has begun), and on the main screen again when
    // the stack comes back to it.
    virtual void Init() {}
    // Just before the screen stack closes it.
    virtual void Release() {}
    // On the screen at the top of the stack when one above it closed asking to show the previous.
    virtual void Refresh() {}

    // --- reads ---------------------------------------------------------------------------------

    UI_TYPE type() const { return _type; }
    int32_t depth() const { return _depth; }
    bool useObjectPool() const { return _useObjectPool; }
    rt::GameObject* go() const;
    // Null when the item's transform is a plain transform.
    rt::RectTransform* rectTrans() const;
    // The object's canvas group, added on first use when it has none.
    rt::ui::CanvasGroup* canvasGroup();
    // ADDED, SHOW or HIDE.
    bool IsRegistered() const;
    STATE state() const { return uiState.current(); }
    // Whether a transition routine is running now.
    bool IsTransitioning() const;
    // The tween last started by a transition (inactive once it ended).
    const kits::tween::Tween& transitionTween() const { return _transitionTween; }
    // The registered short class name ("MAlert", "MainUI"; "MUIItem" for a plain item).
    std::string_view ClassName() const;

    // Completion callbacks of the four states, invoked when the state is entered; Dispose clears them.
    Callback AddComplete;
    Callback ShowComplete;
    Callback HideComplete;
    Callback RemoveComplete;

    void Awake() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

protected:
    // Invokes the callback of the state just entered.
    virtual void StateChangeHandler(StateHolder& state);
    // The step-wise routines of the transitions (see MUIItem.cpp); overridable.
    virtual MEnumerator ShowAnimationStart();
    virtual MEnumerator HideAnimationStart();

private:
    friend struct MUIItemTransitions;

    UI_TYPE _type = UI_TYPE::NONE;
    int32_t _depth = 0;
    bool _useObjectPool = false;

public:
    StateHolder uiState;
    TRANSITION_TYPE transitionType = TRANSITION_TYPE::NONE;
    float transitionDuration = 0.5f;
    glm::vec3 transitionStartVector{0.0f};
    glm::vec3 transitionEndVector{0.0f};
    float transitionStartValue = 0.0f;
    float transitionEndValue = 1.0f;
    kits::tween::Ease transitionEase = kits::tween::Ease::Linear;
    rt::Ref<rt::Animation> transitionAnim;

private:
    kits::tween::Tween _transitionTween;
    std::shared_ptr<IMCoroutine> _transitionCoroutine;
    rt::Ref<rt::ui::CanvasGroup> _canvasGroup;

public:
    bool useDimClick = true;

private:
    void StartTransition(bool show, Callback complete);

    rt::Ref<rt::GameObject> _go;
    rt::Ref<rt::RectTransform> _rectTrans;
    StateHolder::HandlerId _stateHandler = 0;
};

} // namespace M
