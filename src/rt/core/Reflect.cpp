/*
 * Backs the field visitor's templates with code that needs no template. It formats numbers for
 * range errors, reads and writes enum storage by its byte size, and turns a candidate object into
 * the one a reference field may hold.
 */
#include "rt/core/Reflect.h"

#include "rt/core/GameObject.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace rt {

// The range test comes first so the integer cast cannot overflow; NaN fails it too. 20.0 gives
// "20", 1e15 gives "1e+15".
std::string detail::NumberText(double value) {
    char text[32];
    if (value > -1e15 && value < 1e15 && value == std::trunc(value)) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(text, sizeof text, "%.9g", value);
    }
    return text;
}

// Signedness decides the widening: a byte 0xFF reads as -1 when signed, 255 otherwise.
int64_t EnumField::Get() const {
    switch (size) {
    case 1: return isSigned ? int64_t(*static_cast<const int8_t*>(storage)) : int64_t(*static_cast<const uint8_t*>(storage));
    case 2: return isSigned ? int64_t(*static_cast<const int16_t*>(storage)) : int64_t(*static_cast<const uint16_t*>(storage));
    case 4: return isSigned ? int64_t(*static_cast<const int32_t*>(storage)) : int64_t(*static_cast<const uint32_t*>(storage));
    default: return *static_cast<const int64_t*>(storage);
    }
}

// Narrowing keeps the low bits, so signedness is irrelevant: -1 stores 0xFF in one byte.
void EnumField::Set(int64_t value) const {
    switch (size) {
    case 1: *static_cast<uint8_t*>(storage) = static_cast<uint8_t>(value); break;
    case 2: *static_cast<uint16_t*>(storage) = static_cast<uint16_t>(value); break;
    case 4: *static_cast<uint32_t*>(storage) = static_cast<uint32_t>(value); break;
    default: *static_cast<int64_t*>(storage) = value; break;
    }
}

} // namespace rt

namespace rt::detail {

Object* AcceptGameObject(Object* candidate) {
    if (auto* go = dynamic_cast<GameObject*>(candidate)) return go;
    if (auto* c = dynamic_cast<Component*>(candidate)) return c->gameObject();
    return nullptr;
}

// A candidate that already fits wins over its siblings; otherwise the first match among its
// GameObject's components is taken. Null gives null.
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
