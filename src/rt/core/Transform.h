#pragma once
// Transform: position, rotation and scale relative to the parent, and the parent/child links.
// World values are derived on request. Angles are degrees; Euler angles apply Z, then X, then Y
// (see rt/core/MathUtil.h). Children are kept in sibling order.

#include "rt/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace rt {

class Transform : public Component {
public:
    ~Transform() override;

    Transform* parent() const { return m_parent; }
    // Moves this transform under `parent` (nullptr: a root of its scene). With worldPositionStays the
    // world position, rotation and scale are kept, otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return m_children; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    // A descendant by a "/"-separated path of names ("Hand/AimPoint"), or nullptr.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* root();

    const glm::vec3& localPosition() const { return m_localPosition; }
    // On a rect transform inside a rect, the write moves the element: it becomes the anchored
    // position that puts the pivot there (see RectTransform.h).
    void SetLocalPosition(const glm::vec3& p) {
        m_localPosition = p;
        OnLocalPositionWritten();
        Touch();
    }
    const glm::quat& localRotation() const { return m_localRotation; }
    void SetLocalRotation(const glm::quat& q) { m_localRotation = q; Touch(); }
    const glm::vec3& localScale() const { return m_localScale; }
    void SetLocalScale(const glm::vec3& s) { m_localScale = s; Touch(); }
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    // The product of the scales up the chain (ignores rotation skew).
    glm::vec3 lossyScale() const;

    // Change stamps, for caches of world values (physics bodies following their objects). Every
    // change of this transform's local values or parent takes a fresh stamp from one process-wide
    // counter that only grows. worldPoseVersion() is the newest stamp up the parent chain: while it
    // is unchanged, so are position(), rotation(), lossyScale() and the matrices. It may change
    // without the pose changing (a value set to itself). Main thread only.
    uint64_t localVersion() const { return m_version; }
    uint64_t worldPoseVersion() const;

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
    // Turns by Euler angles in degrees (applied Z, then X, then Y) about the transform's own axes:
    // the local rotation becomes localRotation * that rotation, so a positive Y turns it to its
    // own right whatever its current pose.
    void Rotate(const glm::vec3& eulerDegrees);

    void Reflect(FieldVisitor& v) override;

protected:
    // Called when a local value changed (rect transforms recompute their layout).
    virtual void OnLocalChanged() {}
    // Called when SetLocalPosition (and so SetPosition or Translate) wrote the local position,
    // before OnLocalChanged; not for the values a reparenting or a template load puts there.
    virtual void OnLocalPositionWritten() {}

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class SceneManager;
    friend class TemplateBuilder;
    void DetachFromParent();
    // Takes a fresh stamp, then tells the subclass (every local change goes through here).
    void Touch();

    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    uint64_t m_version = 0; // see localVersion()
};

} // namespace rt
