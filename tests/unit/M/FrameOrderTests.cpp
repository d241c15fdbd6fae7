// The frame with every system below the game installed together: whatever order they start in,
// the frame runs them in the order of the key table (rt/core/FrameOrder.h).
#include "RuntimeFixture.h"

#include "kits/ads/Ads.h"
#include "kits/fracture/FractureManager.h"
#include "kits/gesture/GestureKit.h"
#include "kits/notify/Notifications.h"
#include "kits/rx/Rx.h"
#include "kits/task/Awaiters.h"
#include "kits/task/Task.h"
#include "kits/tween/TransformTweens.h"
#include "rt/anim/Animation.h"
#include "rt/anim/Animator.h"
#include "rt/core/GameObject.h"
#include "rt/core/Paths.h"
#include "rt/device/LocalStorage.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/ParticleSystem.h"
#include "rt/render/Renderer.h"
#include "rt/ui/EventSystem.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace testing_rt;

namespace {

kits::task::Task<void> WaitAFrame() { co_await kits::task::NextFrame(); }

std::vector<std::string> Names(const std::vector<rt::FrameKey>& keys) {
    std::vector<std::string> names;
    for (rt::FrameKey k : keys) names.emplace_back(rt::FrameKeyName(k));
    return names;
}

class FrameOrderTest : public RuntimeTest {
protected:
    void TearDown() override {
        rt::render::RenderSystem::Uninstall();
        RuntimeTest::TearDown();
        kits::notify::Notifications::SetStorage(nullptr);
        storage.reset();
    }
    std::unique_ptr<rt::LocalStorage> storage;
};

TEST_F(FrameOrderTest, EverySystemInstalledTogetherRunsInTheOrderOfTheKeyTable) {
    // Each system starts the way the game starts it, in an order that is backwards within every
    // phase: the fracture kit before the physics world, tweens before animators, gestures before
    // the UI, late streams' kit before particles, notifications before the stream owners' check.
    const std::filesystem::path dir = rt::Paths::DataDir() / "frame-order";
    std::filesystem::remove_all(dir);
    storage = std::make_unique<rt::LocalStorage>(dir / "local.db");
    ASSERT_TRUE(storage->IsOpen());
    kits::notify::Notifications::SetStorage(storage.get());
    kits::notify::Notifications::CancelAll();

    rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
    rt::GameObject* go = rt::GameObject::Create("systems");
    go->AddComponent<rt::render::ParticleSystem>();
    kits::rx::Disposable stream = kits::rx::EveryLateUpdate().Subscribe([] {});
    kits::tween::Scale(go->transform(), 2.0f, 1.0f);
    go->AddComponent<rt::Animation>();
    go->AddComponent<rt::Animator>();
    kits::task::Task<void> task = WaitAFrame();
    kits::ads::Ads::Provider();
    kits::fracture::FractureManager::Instance();
    rt::physics::PhysicsWorld::Get();
    kits::gesture::GestureKit::SetUiInputModuleEnabled(true);
    rt::ui::EventSystem::Ensure();

    // The framework's routine manager runs as one of the runtime's routines (Routines), no hook of its own.
    const std::vector<std::string> expected{
        "FocusChanges", "InputEvents", "UiEvents", "Gestures",                                   // 1. input
        "FixedUpdate", "Physics", "Fracture",                                                    // 4. fixed step
        "Update", "Tasks", "Ads", "Routines", "Animators", "Animations", "Tweens", "Streams",            // 5. update
        "LateUpdate", "LateStreams", "Particles",                                                // 6. late update
        "Render",                                                                                // 7. render
        "EndOfFrameRoutines", "Notifications", "StreamOwners", "Destroy", "SceneSwitch"};        // 8. end of frame
    EXPECT_EQ(Names(rt::App::Schedule()), expected);

    Frames(2);
    EXPECT_TRUE(task.IsCompleted()) << "the frame ran the task kit's awaiters";
    stream.Dispose();
}

} // namespace
