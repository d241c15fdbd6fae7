// The player's side of a frame:
//   BM_PlayerRigStep_Lattice2000   the rig's per-frame step (view ray at an intact 2,000-piece
//                                  model, aim point, hold logic, the fire attempt of a rig without
//                                  a weapon) while a drag is held. Goal: median ≤ 20 µs.
//   BM_Tweens10kRunning            one Tweens phase with 10,000 running moves. Goal: ≤ 1 ms.
//   BM_Streams10kPerFrame          one frame with 10,000 per-frame subscriptions. Goal: ≤ 1 ms.
#include "game/Game/Player.h"
#include "game/Manager/GameManager.h"
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/LatticeAsset.h"
#include "kits/fracture/RigidRoot.h"
#include "kits/rx/CompositeDisposable.h"
#include "kits/rx/FrameSources.h"
#include "kits/tween/Tween.h"
#include "kits/tween/TransformTweens.h"
#include "rt/core/App.h"
#include "rt/app/Input.h"
#include "rt/core/GameObject.h"
#include "rt/core/Template.h"
#include "rt/core/Time.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/physics/Queries.h"

#include <benchmark/benchmark.h>

namespace {

// Seconds of game time per frame, so 60 steps make one second.
constexpr float kStep = 1.0f / 60.0f;

// Paths start at the rig's root: "/" is the root itself, which also carries the gesture that the
// player's first field refers to, and "/HUD/Aim" is a grandchild. The movementThreshold of 5 is
// tied to the drag the benchmark queues, which has to exceed it.
constexpr const char* kRig = R"({
  "name": "Rig",
  "components": [
    {"type": "Player", "fields": {"m_oneFingerMoveGestrue": "/", "m_camera": "/Camera", "m_aim": "/HUD/Aim",
                                  "m_aimOn": "/HUD/AimOn", "m_target": "/AimPoint"}},
    {"type": "kits.gesture.FullscreenInputLayer"},
    {"type": "kits.gesture.OneFingerTransformGesture", "fields": {"movementThreshold": 5}}
  ],
  "children": [
    {"name": "Camera", "transform": {"position": [0, 1, 0]}, "components": [{"type": "rt.Camera", "fields": {"fieldOfView": 60}}]},
    {"name": "AimPoint"},
    {"name": "HUD", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1]}, "components": [{"type": "rt.Canvas"}],
     "children": [
       {"name": "Aim", "rectTransform": {"sizeDelta": [18, 18]}, "components": [{"type": "rt.Image", "fields": {"raycastTarget": false}}]},
       {"name": "AimOn", "active": false, "rectTransform": {"sizeDelta": [34, 34]}, "components": [{"type": "rt.Image", "fields": {"raycastTarget": false}}]}
     ]}
  ]
})";

void BM_PlayerRigStep_Lattice2000(benchmark::State& state) {
    rt::App::Shutdown();
    rt::Time::Reset();
    rt::Input::Reset();
    // The model 8 m ahead of the camera, every piece a target.
    rt::GameObject* model = rt::GameObject::Create("Model");
    model->transform()->SetPosition({0.0f, 0.0f, 8.0f});
    model->AddComponent<kits::fracture::RigidRoot>()->SetAsset(kits::fracture::MakeLatticeAsset({20, 20, 5}, glm::vec3(0.4f)));
    model->AddComponent<kits::fracture::Connectivity>()->Bind();
    for (rt::Transform* piece : model->transform()->children()) piece->gameObject()->SetTag(Quarr::Manager::GameManager::Tag_DemolitionModel);
    rt::physics::PhysicsWorld::Get().SyncBodies();

    Quarr::Manager::GameManager::instance()->GameResume(); // the level plays
    std::shared_ptr<rt::Prefab> prefab = rt::LoadTemplate(kRig, "bench-rig.json");
    Player* player = rt::Instantiate(*prefab)->GetComponent<Player>();
    player->Init();
    // A drag held for 1.5 s: the hold is complete and every step tries to fire.
    rt::Input::QueuePress({360, 640});
    rt::App::Step(kStep);
    rt::Input::QueueMove({366, 640});
    for (int i = 0; i < 90; ++i) rt::App::Step(kStep);
    if (!player->IsDragOn()) state.SkipWithError("the drag did not start");

    const rt::Transform* view = player->ViewCamera()->transform();
    const auto hit = rt::physics::Raycast(view->position(), view->forward(), 100.0f);
    if (!hit || !hit->gameObject.Get() || !hit->gameObject->CompareTag(Quarr::Manager::GameManager::Tag_DemolitionModel)) {
        state.SkipWithError("the view ray does not rest on the model");
    }
    for (auto _ : state) player->Step();
    state.counters["hit_distance_m"] = hit ? hit->distance : 0.0f;
    rt::App::Shutdown();
}
BENCHMARK(BM_PlayerRigStep_Lattice2000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Tweens10kRunning(benchmark::State& state) {
    rt::App::Shutdown();
    rt::Time::Reset();
    for (int i = 0; i < 10000; ++i) {
        rt::Transform* t = rt::GameObject::Create("t")->transform();
        // A duration of a million seconds keeps every move running however many iterations are
        // timed, so the load stays at 10,000; the "running" counter shows whether it did.
        kits::tween::Move(t, glm::vec3(static_cast<float>(i), 1.0f, 2.0f), 1e6f).SetEase(kits::tween::Ease::OutQuad);
    }
    for (auto _ : state) kits::tween::Tweens::Tick();
    state.counters["running"] = static_cast<double>(kits::tween::Tweens::ActiveCount());
    rt::App::Shutdown();
}
BENCHMARK(BM_Tweens10kRunning)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Streams10kPerFrame(benchmark::State& state) {
    rt::App::Shutdown();
    rt::Time::Reset();
    kits::rx::CompositeDisposable bag;
    int64_t seen = 0;
    // Adds 1 on odd frames and 0 on even ones: next to no work, so the cost measured is that of
    // the delivery, yet the callback has a result that is used.
    for (int i = 0; i < 10000; ++i) kits::rx::EveryUpdate().Subscribe([&seen](int64_t frame) { seen += frame & 1; }).AddTo(bag);
    // One untimed frame takes the cost of the first delivery out of the figures.
    rt::App::Step(kStep);
    for (auto _ : state) rt::App::Step(kStep);
    benchmark::DoNotOptimize(seen);
    // The callbacks hold a reference to the local `seen`, so the subscriptions are ended while it
    // still exists.
    bag.Dispose();
    rt::App::Shutdown();
}
BENCHMARK(BM_Streams10kPerFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame without subscriptions, to read the streams' share off the one above.
void BM_EmptyFrame(benchmark::State& state) {
    rt::App::Shutdown();
    // Starts with one untimed frame, as the streams benchmark does, so that the two medians can be
    // subtracted.
    rt::App::Step(kStep);
    for (auto _ : state) rt::App::Step(kStep);
    rt::App::Shutdown();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
