/*
 * Draws an amount as two bars whose front fills jump and whose trailing fills catch up by tween.
 * Init sets every fill outright and stops the running tweens; SetFill handles each later change
 * and hands the trailing part to Trail. Init has to come first, since it takes the end segment's
 * threshold from GameManager.
 */
#include "game/View/HPBar.h"

#include "game/Manager/GameManager.h"
#include "game/Tools/QuarrTools.h"
#include "kits/rx/FrameSources.h"
#include "kits/tween/TransformTweens.h"
#include "kits/tween/ValueTweens.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Image.h"

#include <algorithm>
#include <memory>

RT_REGISTER_COMPONENT(Quarr::View::HPBar, "Quarr.View.HPBar");

namespace Quarr::View {

void HPBar::Fill::Init(float defalutValue) const {
    if (rt::ui::Image* i = fill.Get()) i->SetFillAmount(defalutValue);
    if (rt::ui::Image* i = fillAfter.Get()) i->SetFillAmount(defalutValue);
}

void HPBar::Fill::Reflect(rt::FieldVisitor& v) {
    v("fill", fill);
    v("fillAfter", fillAfter);
}

void HPBar::Init(float value) {
    m_rxDisable = kits::rx::CompositeDisposable{};
    // The tweens stop before the fills are set; one still running would overwrite the new values
    // on its next step.
    m_defaultTrail->Kill();
    m_endTrail->Kill();
    m_defaultFill.Init(value);
    // Turns the threshold from percent into a fill amount: 15 would become 0.15, and a start value
    // of 0.8 then fills the end segment to 0.15.
    m_modelminPercent = Tools::QuarrTools::GetPercent(Manager::GameManager::ModelHpPercentMin, 100.0f, 1.0f, 0.0f);
    m_endFill.Init(std::min(m_modelminPercent, value));
    m_shake.Kill();
    // A shake killed midway leaves the icon at an in-between scale.
    if (rt::ui::Image* icon = m_icon.Get()) icon->gameObject()->transform()->SetLocalScale(glm::vec3(1.0f));
}

// Take completes after TrailDelayFrames updates, and the completion handler starts the tween; the
// value handler is empty on purpose. The tween handle is shared so that a waiting callback can
// still use it if the bar is gone.
void HPBar::Trail(rt::ui::Image* image, float amount, const std::shared_ptr<kits::tween::Tween>& running) {
    if (!image) return;
    const rt::Ref<rt::ui::Image> ref(image);
    // Each change starts its own delay; when it ends, its tween takes over from the one before.
    kits::rx::EveryUpdate()
        .Take(TrailDelayFrames)
        .Subscribe([] {},
                   [ref, amount, running] {
                       rt::ui::Image* target = ref.Get();
                       if (!target) return;
                       // The earlier trail is killed only now, so it keeps moving during the
                       // delay. Changes at frames 0 and 4 start their tweens about frames 10 and
                       // 14, the second from wherever the first has got to.
                       running->Kill();
                       *running = kits::tween::FloatTo(
                           target, [ref] { return ref ? ref->fillAmount() : 0.0f; },
                           [ref](const float& v) {
                               if (ref) ref->SetFillAmount(v);
                           },
                           amount, TrailDuration);
                   })
        .AddTo(image->gameObject());
}

void HPBar::SetFill(float amount) {
    if (rt::ui::Image* i = m_defaultFill.fill.Get()) i->SetFillAmount(amount);
    Trail(m_defaultFill.fillAfter.Get(), amount, m_defaultTrail);
    // Above the threshold the end segment keeps its fill. With a threshold of 0.15, a change to
    // 0.5 leaves it alone and one to 0.1 lowers it to 0.1.
    if (amount <= m_modelminPercent) {
        if (rt::ui::Image* i = m_endFill.fill.Get()) i->SetFillAmount(amount);
        Trail(m_endFill.fillAfter.Get(), amount, m_endTrail);
    }
    if (rt::ui::Image* icon = m_icon.Get()) {
        rt::Transform* t = icon->gameObject()->transform();
        // Rapid changes would otherwise begin a new shake on an already distorted icon.
        m_shake.Kill();
        t->SetLocalScale(glm::vec3(1.0f));
        const rt::Ref<rt::Transform> ref(t);
        constexpr bool fadeOut = true;
        m_shake = kits::tween::ShakeScale(t, 0.2f, 0.3f, 10, 90.0f, fadeOut).OnComplete([ref] {
            if (ref) ref->SetLocalScale(glm::vec3(1.0f));
        });
    }
}

void HPBar::OnDestroy() { m_rxDisable.Dispose(); }

void HPBar::Reflect(rt::FieldVisitor& v) {
    v("m_defaultFill", m_defaultFill);
    v("m_endFill", m_endFill);
    v("m_icon", m_icon);
    v("m_modelminPercent", m_modelminPercent);
}

} // namespace Quarr::View
