#include "rt/core/Reflect.h"

#include "rt/core/GameObject.h"

namespace rt::detail {

Object* AcceptGameObject(Object* candidate) {
    if (auto* go = dynamic_cast<GameObject*>(candidate)) return go;
    if (auto* c = dynamic_cast<Component*>(candidate)) return c->gameObject();
    return nullptr;
}

Object* ComponentOf(Object* candidate, std::type_index, bool (*isT)(Object*)) {
    if (isT(candidate)) return candidate;
    GameObject* go = dynamic_cast<GameObject*>(candidate);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(candidate)) go = c->gameObject();
    }
    if (!go) return nullptr;
    for (const auto& c : go->Components()) {
        if (isT(c.get())) return c.get();
    }
    return nullptr;
}

} // namespace rt::detail
