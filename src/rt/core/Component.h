#pragma once
// Components and behaviours.
//
// A Component belongs to exactly one GameObject for its whole life. A Behaviour is a component
// with life-cycle callbacks; the frame calls them in the order fixed in rt::App::Step:
//   Awake      once, when the component first exists on an object that is active in the hierarchy
//              (at AddComponent, at the end of Instantiate, or at the activation that follows)
//   OnEnable   every time it becomes enabled and active (right after Awake the first time)
//   Start      once, before its first Update (in the frame's start phase)
//   FixedUpdate / Update / LateUpdate  every frame (fixed: every fixed step) while enabled and active
//   OnDisable  every time it stops being enabled and active (also before OnDestroy)
//   OnDestroy  once, when it is freed at the end of the frame, if it ever woke
//   OnApplicationFocus  when the application gains or loses focus, while enabled and active

#include "rt/core/Object.h"

#include <string>
#include <string_view>

namespace rt {

class GameObject;
class Transform;
class FieldVisitor;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;

    // The serialised fields: one call per field, in a fixed order (loading, cloning, inspection).
    virtual void Reflect(FieldVisitor&) {}
    // The registered type name ("M.MUIManager"), or empty for unregistered types.
    std::string_view TypeName() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class LifecycleImpl;
    GameObject* m_gameObject = nullptr;
    bool m_awoken = false;
};

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy (and not a template).
    bool isActiveAndEnabled() const { return m_activeAndEnabled; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}

private:
    friend class LifecycleImpl;
    friend struct LifecycleAccess;
    bool m_enabled = true;
    bool m_activeAndEnabled = false;
    bool m_started = false;
    bool m_startQueued = false;
    int32_t m_updateIndex = -1; // slot in the frame's behaviour list, -1 when not listed
};

} // namespace rt
