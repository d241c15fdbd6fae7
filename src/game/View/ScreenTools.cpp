/*
 * Turns button clicks into throttled streams and checks a screen template before handing out its
 * root. LoadChecked loads the root, finds the screen component by its registered short name and
 * passes it to the check. The default check, MissingFields, sends a MissingFinder through the
 * component's Reflect, so a field that Reflect does not visit is not checked. A failure at any of
 * these steps is logged and returns null.
 */
#include "game/View/ScreenTools.h"

#include "M/Pool/ResourceCache.h"
#include "kits/rx/FromEvent.h"
#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Reflect.h"
#include "rt/core/Resources.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"

#include <typeinfo>
#include <vector>

namespace Quarr::View {
namespace {

kits::rx::Observable<kits::rx::Unit> Clicks(rt::ui::Button* button) {
    // Subscribing to this stream does nothing, so callers need no null test of their own.
    if (!button) return kits::rx::Observable<kits::rx::Unit>([](const kits::rx::Sink<kits::rx::Unit>&) {});
    // The handlers hold a Ref and test it on each use, because the button may be gone by the time
    // a subscription ends. The token from AddClickListener is what removes the listener again.
    const rt::Ref<rt::ui::Button> ref(button);
    return kits::rx::FromEvent<kits::rx::Unit>(
        [ref](std::function<void()> handler) { return ref ? ref->AddClickListener(std::move(handler)) : 0; },
        [ref](int token) {
            if (ref) ref->RemoveClickListener(token);
        });
}

// Walks a component's fields and collects every reference or picture that is not set.
class MissingFinder final : public rt::PartialFieldVisitor {
public:
    std::vector<std::string> missing;

    using rt::PartialFieldVisitor::Visit;
    void Visit(std::string_view n, rt::RefField f) override {
        // Name runs before any early exit, since it also advances the array index; skipping it for
        // a set element would misnumber the ones after it.
        const std::string name = Name(n);
        // Only the top-level field is exempt: a field of this name inside a struct or array is
        // still required.
        if (m_path.empty() && n == "transitionAnim") return; // the base item's optional animation
        // Resolving the id also catches a reference whose object no longer exists, not just an
        // empty one.
        if (!rt::ObjectStore::Resolve(f.id)) Note(name);
    }
    void Visit(std::string_view n, rt::AssetField f) override {
        const std::string name = Name(n);
        if (!f.asset) Note(name);
    }
    bool BeginStruct(std::string_view n) override {
        m_path.push_back({Name(n), -1});
        return true;
    }
    void EndStruct() override { m_path.pop_back(); }
    bool BeginArray(std::string_view n, size_t& count) override {
        const std::string name = Name(n);
        // An empty array has no elements to visit, so it is noted here under its own name.
        if (count == 0) Note(name);
        m_path.push_back({name, 0});
        return true;
    }
    void EndArray() override { m_path.pop_back(); }

private:
    // One open struct or array; m_path stacks them from outermost to innermost.
    struct Level {
        std::string name;
        int nextIndex; // -1 in a struct
    };
    // The full name of field `n` here ("m_endFill.fill"); array elements, which have no name,
    // take their index ("m_stars[1]"). Called once for every field visited.
    std::string Name(std::string_view n) {
        if (m_path.empty()) return std::string(n);
        Level& here = m_path.back();
        // For an array "m_stars" the pushed index 0 gives "m_stars[0]", then "m_stars[1]". A field
        // with a name takes the dotted form below and leaves the index alone.
        if (here.nextIndex >= 0 && n.empty()) return here.name + "[" + std::to_string(here.nextIndex++) + "]";
        return here.name + "." + std::string(n);
    }
    void Note(const std::string& name) { missing.push_back(name); }
    std::vector<Level> m_path;
};

} // namespace

kits::rx::Observable<kits::rx::Unit> ScreenTools::OnClick(rt::ui::Button* button, int frames) {
    return Clicks(button).ThrottleFirstFrame(frames);
}

kits::rx::Observable<kits::rx::Unit> ScreenTools::OnClickSeconds(rt::ui::Button* button, double seconds) {
    return Clicks(button).ThrottleFirst(seconds);
}

std::vector<std::string> ScreenTools::MissingFields(rt::Component& component) {
    MissingFinder finder;
    component.Reflect(finder);
    return finder.missing;
}

rt::GameObject* ScreenTools::LoadChecked(std::string_view path, std::string_view className, Source source, const Check& check) {
    const std::string name(className);
    const std::string where = "[" + name + "] " + std::string(path) + ": ";
    const std::string refused = "; the screen is not shown";
    rt::GameObject* root = nullptr;
    if (source == Source::ResourceCache) {
        root = ResourceCache::Load<rt::GameObject>(path);
    } else {
        const std::shared_ptr<rt::Prefab> prefab = rt::Resources::Load<rt::Prefab>(path);
        root = prefab ? prefab->root() : nullptr;
    }
    if (!root) {
        // A template file that exists but cannot be read has been reported by its loader, naming
        // the file and the fault.
        if (!rt::Resources::FindFile(typeid(rt::Prefab), path).empty()) {
            rt::Log::Warning(where + "the template cannot be read" + refused);
            return nullptr;
        }
        rt::Log::Error(where + "no such screen template" + refused);
        return nullptr;
    }
    // The screen is the first component whose class has the screen's name.
    rt::Component* screen = nullptr;
    for (const auto& c : root->Components()) {
        const rt::Component& component = *c;
        // typeid on the reference yields the component's actual class, not rt::Component. An
        // unregistered class gives no type and is passed over.
        const rt::ComponentType* type = rt::TypeRegistry::Find(std::type_index(typeid(component)));
        if (type && type->shortName == name) {
            screen = c.get();
            break;
        }
    }
    if (!screen) {
        rt::Log::Error(where + "the template's root has no " + name + " component" + refused);
        return nullptr;
    }
    // The check runs on the template's own component, before any copy is placed.
    const std::vector<std::string> missing = check(*screen);
    if (!missing.empty()) {
        std::string fields;
        // Joins all unset fields into one message: for the screen "GameUI", "a" and "b" become
        // "GameUI.a, GameUI.b".
        for (const std::string& field : missing) fields += (fields.empty() ? "" : ", ") + name + "." + field;
        rt::Log::Error(where + "the template does not set " + fields + refused);
        return nullptr;
    }
    return root;
}

// Players count from 1, so index 0 reads "LEVEL 1".
std::string ScreenTools::LevelText(int levelIndex) { return "LEVEL " + std::to_string(levelIndex + 1); }

} // namespace Quarr::View
