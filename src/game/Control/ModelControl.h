#pragma once
// The level's demolition target: which model is being played. (The model's creation, the marking
// of loose pieces and the single completion come with the destruction layer.)

namespace Quarr::Control {

class ModelControl {
public:
    // 0-based index of the current model in the model list; the screens show it plus one.
    static int CurrentModelLevel() { return m_modelLevel; }

    static inline int m_modelLevel = 0;
};

} // namespace Quarr::Control
