#pragma once
// One level's model template and the fracture asset it names, loaded from their files when the
// level is prepared or starts, and freed when the last holder lets the LevelTemplate go (the
// resource cache keeps neither, so a level left takes its model's memory with it). The placed
// model keeps its own fracture asset alive through its components until it is destroyed.
// Main thread only.

#include "game/Control/TabulaControl.h"

#include <memory>
#include <string>

namespace rt {
class Prefab;
}

namespace Quarr::Control {

class LevelTemplate {
public:
    ~LevelTemplate();
    LevelTemplate(const LevelTemplate&) = delete;
    LevelTemplate& operator=(const LevelTemplate&) = delete;

    // Loads the template of `record`. A template or model file that is missing or cannot be read,
    // a template without a DemolitionModel component, or one whose pieces start without health
    // throws ContentError: one sentence naming the row and the file at fault. The lower layers'
    // messages about it are folded into that sentence rather than printed, so whoever catches it
    // logs the fault once; a load that succeeds prints what they said as usual.
    static std::shared_ptr<LevelTemplate> Load(const TabulaControl::ModelRecord& record);

    // The template's DemolitionModel (never null).
    DemolitionModel* Model() const { return m_model; }
    // Templates alive now, in every holder.
    static size_t LiveCount();

private:
    LevelTemplate() = default;
    std::shared_ptr<rt::Prefab> m_prefab;
    DemolitionModel* m_model = nullptr; // owned by m_prefab's tree
};

} // namespace Quarr::Control
