#pragma once
// MLoading: the busy overlay. A full-screen layer on the popup canvas ("MLoading", made by
// MUIManager::showLoading and kept above every popup) with its own dim (MDim, 60 % black by
// default) and the indicator instantiated from the UI template the settings name "Loading",
// inside a child "Container" scaled by the root's UIObjectScaleRevisionVector.
//
//   hidden (inactive) --show--> waiting for the delay (active, dim fading in) --> shown
//   shown --hide--> fading out for hideDimDuration --> hidden
// A hide during the delay cancels the show (its pending rescale never happens); a show during the
// fade-out cancels the hide and starts a new show; a second show while one runs changes nothing.
// The waits are routines on game time, so a time scale of 0 holds them.
// Settings: "Loading_showAnimation" and "Loading_hideAnimation" (NONE, SCALE or FADE; NONE when
// missing). A SCALE hide shrinks the indicator to nothing; a SCALE show leaves its scale alone.
// Main thread only.

#include "M/Routine/IMCoroutine.h"
#include "kits/tween/Tween.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace rt {
class GameObject;
class RectTransform;
} // namespace rt

namespace M {

class MDim;
class MEnumerator;

class MLoading : public rt::Behaviour {
public:
    enum class LoadingAnimationType : int32_t { NONE = 0, SCALE = 1, FADE = 2 };

    // Fade-in time of the dim, seconds.
    static inline float ShowDimDuration = 0.5f;
    // Fade-out time of the dim, and the duration of the scale-out and of the hide wait, seconds.
    static inline float hideDimDuration = 0.2f;

    // Shows the overlay at once; after `delay` seconds of game time the indicator is at its
    // normal scale. With `withDim` the dim fades in after the same delay.
    void show(float delay, bool withDim);
    void hide();
    void setLayer(int layer);

    // The dim's colour (8-bit RGBA), shared by every overlay; setting it recolours this one's dim.
    static const glm::u8vec4& dimColor() { return _loadingDimColor; }
    void dimColor(const glm::u8vec4& color);

    MDim* dim() const { return _dim.Get(); }
    rt::GameObject* loadingGO() const { return _loadingGO.Get(); }
    rt::GameObject* container() const { return _loadingGOContainer.Get(); }
    LoadingAnimationType showAnimationType() const { return _showAnimationType; }
    LoadingAnimationType hideAnimationType() const { return _hideAnimationType; }
    bool IsShowing() const;
    bool IsHiding() const;

    void Awake() override;
    void OnDestroy() override;

private:
    static MEnumerator ShowRoutine(rt::Ref<MLoading> self, float delay, bool withDim);
    static MEnumerator HideRoutine(rt::Ref<MLoading> self);
    static LoadingAnimationType ReadType(const char* key);

    static inline glm::u8vec4 _loadingDimColor{0, 0, 0, 153};

    rt::Ref<rt::GameObject> go;
    rt::Ref<rt::RectTransform> _rectTrans;
    rt::Ref<MDim> _dim;
    rt::Ref<rt::GameObject> _loadingGO;
    rt::Ref<rt::GameObject> _loadingGOContainer;
    LoadingAnimationType _showAnimationType = LoadingAnimationType::NONE;
    LoadingAnimationType _hideAnimationType = LoadingAnimationType::NONE;
    kits::tween::Tween _animationTween;
    std::shared_ptr<IMCoroutine> _showCoroutine;
    std::shared_ptr<IMCoroutine> _hideCoroutine;
};

} // namespace M
