/*
 * Stores each pose relative to its parent and derives world values by walking up the parent chain
 * on request, so no stored world value can go stale when an ancestor moves. World setters convert
 * into the parent's space and hand over to the local setters. Those end in Touch, which stamps the
 * change from a shared counter so that callers can compare stamps instead of poses. Reparenting
 * keeps both ends of the link, or the scene's list of roots, in step.
 */
#include "rt/core/Transform.h"

#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Lifecycle.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Reflect.h"
#include "rt/core/Scene.h"

#include <algorithm>

namespace rt {

namespace {
uint64_t g_lastVersion = 0; // the newest stamp handed out
}

Transform::~Transform() = default;

void Transform::Touch() {
    m_version = ++g_lastVersion;
    OnLocalChanged();
}

// Taking the maximum works because stamps come from one counter: with a parent at 7 and this at 5
// the result is 7, and the next change to either gives a number above 7.
uint64_t Transform::worldPoseVersion() const {
    uint64_t newest = m_version;
    for (const Transform* p = m_parent; p; p = p->m_parent) newest = std::max(newest, p->m_version);
    return newest;
}

void Transform::DetachFromParent() {
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_parent = nullptr;
        // Stamped without Touch, so the subclass is not told while the transform is between
        // parents; SetParent calls Touch once the new link and local values are in place.
        m_version = ++g_lastVersion;
    } else if (Scene* scene = gameObject()->scene()) {
        scene->RemoveRoot(gameObject());
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    WRK_ASSERT(parent != this, "A transform cannot be its own parent.");
    WRK_ASSERT((!parent || !parent->IsChildOf(this)), "Parenting a transform under its own descendant.");
    if (parent == m_parent) return;
    GameObject* go = gameObject();
    WRK_ASSERT((!parent || parent->gameObject()->IsTemplate() == go->IsTemplate()),
               "Template objects and scene objects cannot be parented to each other.");

    glm::vec3 worldPos{}, worldScale{};
    glm::quat worldRot{};
    // World values must be read before the links change, because they are computed through the old
    // parent chain.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    DetachFromParent();
    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(this);
        if (parent->gameObject()->scene() != go->scene()) SceneManager::MoveToScene(go, parent->gameObject()->scene());
    } else if (Scene* scene = go->scene()) {
        scene->AddRoot(go);
    }
    if (worldPositionStays) {
        // Set directly: a rect transform under a rect is laid out from its anchors again below.
        m_localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
        // World rotation is parent * local, so the local part is the parent's inverse times the
        // world rotation, in that order.
        m_localRotation = parent ? glm::normalize(glm::inverse(parent->rotation()) * worldRot) : worldRot;
        const glm::vec3 parentScale = parent ? parent->lossyScale() : glm::vec3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives a local 3. Where the parent's scale
        // is 0 no quotient exists, and the world value is stored unchanged.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        m_localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                        safeDiv(worldScale.z, parentScale.z)};
    }
    Touch();
    // Comes last, when the parent link, scene and pose are already final.
    Lifecycle::RefreshActive(go);
}

Transform* Transform::GetChild(int index) const {
    WRK_ASSERT(index >= 0 && index < childCount(), "Child index out of range.");
    return m_children[static_cast<size_t>(index)];
}

// Takes the first child with a matching name at each level and does not go back: with two children
// named "A", "A/B" looks only inside the first. An empty path returns this transform, and a
// trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->m_children) {
            if (child->gameObject()->name() == part) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// A transform counts as a child of itself, since the walk starts at this; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == ancestor) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    if (m_parent) {
        const auto& s = m_parent->m_children;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    if (Scene* scene = gameObject()->scene()) return scene->RootIndex(gameObject());
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) {
        if (Scene* scene = gameObject()->scene()) scene->SetRootIndex(gameObject(), index);
        return;
    }
    auto& s = m_parent->m_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The index counts places after this transform has been taken out: moving A to 1 in [A, B, C]
    // gives [B, A, C]. Negative values go to the front, too large ones to the end.
    const int clamped = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + clamped, this);
}

// Under a parent, the huge index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(m_localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 m = TRS(m_localPosition, m_localRotation, m_localScale);
    for (const Transform* p = m_parent; p; p = p->m_parent) {
        // Each ancestor multiplies from the left, so a point passes through this transform's own
        // scale, rotation and position first and the root's last.
        m = TRS(p->m_localPosition, p->m_localRotation, p->m_localScale) * m;
    }
    return m;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
    // The local position is already expressed in the parent's space, so the parent's matrix
    // applies, not this transform's own.
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const {
    glm::quat q = m_localRotation;
    for (const Transform* p = m_parent; p; p = p->m_parent) q = p->m_localRotation * q;
    return q;
}

void Transform::SetRotation(const glm::quat& world) {
    SetLocalRotation(m_parent ? glm::normalize(glm::inverse(m_parent->rotation()) * world) : world);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = m_localScale;
    for (const Transform* p = m_parent; p; p = p->m_parent) s *= p->m_localScale;
    return s;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Directions use rotation only, so neither scale nor position affects the result.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return rotation() * local; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::Rotate(const glm::vec3& eulerDegrees) {
    // Normalised because rounding errors would otherwise build up over repeated small turns.
    SetLocalRotation(glm::normalize(m_localRotation * EulerToQuat(eulerDegrees)));
}

void Transform::Reflect(FieldVisitor& v) {
    v("position", m_localPosition);
    glm::vec3 euler = localEulerAngles();
    const glm::vec3 before = euler;
    v("rotation", euler);
    // The quaternion is rebuilt only if the visitor changed the angles; a visit that merely reads
    // would otherwise alter it slightly through the Euler round trip. Touch below still takes a
    // new stamp on such a visit.
    if (euler != before) m_localRotation = EulerToQuat(euler);
    v("scale", m_localScale);
    Touch();
}

} // namespace rt
