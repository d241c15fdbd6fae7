#pragma once
// The level's demolition target: creates the model of a level under the scene anchor's model
// pivot, marks every piece that breaks loose (retag, a glow that cools within a second, shrink),
// deletes the model, and ends the level once when the model's integrity falls below the threshold. The model's
// handle, its level and whether it has ended live in the game scene's level run
// (Manager::LevelRun); the reads here are that run's, and read as empty/0 while no game scene is up.

#include "kits/task/Task.h"
#include "rt/core/Object.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <vector>

class DemolitionModel;
namespace rt {
class Transform;
}
namespace kits::fracture {
class LooseCluster;
}

namespace Quarr::Control {

class ModelControl {
public:
    static DemolitionModel* GetModel();
    // The level of the model placed for the run (0 before any).
    static int CurrentModelLevel();

    // Creates the model of index `level` (the last one when past the end), from the template
    // PrepareShapes loaded for it or, without that, one loaded now; a template or model file
    // that cannot be loaded fails the task with the ContentError naming it (nothing is placed).
    static kits::task::Task<> Init(int level);
    // Starts computing the collision hulls of the model of index `level` (clamped like Init's) on a
    // thread, from its template, for the model Init places next under a model pivot of world scale
    // `pivotScale`: Init waits for what is left of that work before the pieces are made, so the
    // physics step that builds their bodies computes none. A start for another level, or a model
    // placed at another scale, leaves the work unused (the pieces compute their hulls as without
    // it). Call as early as the level is known; again for the same level does nothing.
    // It loads the level's template and model file (LevelTemplate), kept for Init; a level
    // prepared after it lets the earlier one go. A load that fails is kept for Init to report.
    static void PrepareShapes(int level, const glm::vec3& pivotScale);
    // Destroys the model (at the end of the frame) and then lets its template and model file go.
    static kits::task::Task<> Release();
    // Lets go of every template held for a level (exit, tests); a placed model keeps its pieces.
    static void ForgetTemplates();
    // The content check: loads every level's template and model file in turn, one a frame, each
    // let go before the next, and logs one error per level that cannot be loaded, naming the
    // level and the file. Completes with the number of such levels.
    static kits::task::Task<size_t> CheckEveryModel();
    // Ends the current model once: starts the level's completion.
    static void EndModel();
    // Marks one loose piece: once per piece, whatever reports it.
    static void AddUnSards(rt::Transform* transform);
    static void AddCluster(kits::fracture::LooseCluster& cluster);

    // Files the test-menu entry "Model/MODEL": the typed level (a decimal integer, 0 or more)
    // becomes the saved level and the level run is left. Other text changes nothing and is logged.
    static void Test();

    // Installs the fracture kit's call-backs (start-up).
    static void InstallFractureCallbacks();
    static size_t UnShardCount();

    // Seconds a loose piece takes to cool from the glow's hot look back to its own material and
    // colour (the glow's strength, the renderer colour's alpha, falls from 1 to 0).
    static constexpr float GlowFadeDuration = 1.0f;
    // Seconds a loose piece keeps its size, then the seconds it takes to shrink to 0.01.
    static constexpr float ShrinkDelay = 2.0f;
    static constexpr float ShrinkDuration = 2.0f;
};

} // namespace Quarr::Control
