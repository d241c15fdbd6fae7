#pragma once
// What the game's screens share: throttled click streams of their buttons, and the checked
// loading of a screen template.
//
// A screen template is checked once, before it is placed: it must exist and the screen component
// on its root must have every reference and picture of its class set (reference arrays must not be
// empty, nested parts such as the HUD's integrity bar are checked with their owner). A template
// that fails gives one error naming the template and every unset field, and the screen is not
// created. The screen stack (UIManager) checks every screen it creates through LoadChecked.
// Main thread only.

#include "kits/rx/Observable.h"
#include "rt/core/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class Component;
class GameObject;
namespace ui {
class Button;
}
} // namespace rt

namespace Quarr::View {

class ScreenTools {
public:
    // The button's clicks; after a click passes, the clicks of the same frame and of the next
    // `frames` frames are dropped. Empty (never emits) for a missing button.
    static kits::rx::Observable<kits::rx::Unit> OnClick(rt::ui::Button* button, int frames);
    // The same, dropping clicks for `seconds` of game time after one passes.
    static kits::rx::Observable<kits::rx::Unit> OnClickSeconds(rt::ui::Button* button, double seconds);

    // The reference (or picture) fields of `component` that are not set, in reflection order, as
    // dotted names ("m_defaultFill.fill", "m_stars[2]"); empty when all are set. An empty
    // reference array counts as unset. The base item's optional transition animation is not
    // required.
    static std::vector<std::string> MissingFields(rt::Component& component);

    // The root of the screen template at `path` when it exists and its first component whose
    // registered class is named `className` (e.g. "GameUI") passes `check`; otherwise one error and null.
    // `check` returns the unset fields' names (MissingFields unless the screen has nested parts).
    // `source` says where the template is loaded from: the resource cache (screens) or straight
    // from the resources (popups). The errors read "[<class>] <path>: <fault>; the screen is not
    // shown", the fault being "no such screen template", "the template's root has no <class>
    // component" or "the template does not set <class>.<field>, ...".
    using Check = std::function<std::vector<std::string>(rt::Component&)>;
    enum class Source : uint8_t { ResourceCache, Resources };
    static rt::GameObject* LoadChecked(std::string_view path, std::string_view className, Source source, const Check& check = MissingFields);

    // "LEVEL n" for a 0-based level index.
    static std::string LevelText(int levelIndex);
};

} // namespace Quarr::View
