/*
 * Gives rendering tests a fixed 720 x 1280 screen and a renderer that needs no GPU, on top of the
 * basic runtime fixture. Tests build a scene with the camera and mesh helpers, run one frame, and
 * then read the statistics or the plan from the active render system. Derived fixtures that
 * override SetUp or TearDown must call these versions too.
 */
#pragma once
// A fresh runtime with a null renderer installed, and short-hands to build render scenes.
#include "RuntimeFixture.h"

#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"
#include "rt/render/Camera.h"
#include "rt/render/Light.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshPrimitives.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/NullRenderer.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"

#include <memory>
#include <string>

namespace testing_render {

class RenderTest : public testing_rt::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        rt::Screen::SetSize(720, 1280);
        rt::render::RenderSystem::Install(std::make_unique<rt::render::NullRenderer>());
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the renderer goes before the runtime it was installed on.
        rt::render::RenderSystem::Uninstall();
        RuntimeTest::TearDown();
    }

    // Renders one frame (a whole App step) and returns what it issued.
    const rt::render::FrameStats& RenderOnce() {
        // The result refers to the render system's own statistics, so copy it if the numbers must
        // outlast another frame.
        Frames(1);
        return rt::render::RenderSystem::Active()->stats();
    }

public:
    // With no rotation the camera looks along +Z, so the default position has the origin in front
    // of it.
    static rt::Camera* MakeCamera(const glm::vec3& position = {0.0f, 1.6f, -12.0f}, const glm::vec3& euler = glm::vec3(0.0f),
                                  rt::CameraClearFlags clear = rt::CameraClearFlags::SolidColor) {
        rt::GameObject* go = rt::GameObject::Create("Camera");
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles(euler);
        auto* camera = go->AddComponent<rt::Camera>();
        camera->SetClearFlags(clear);
        return camera;
    }

    static rt::MeshRenderer* MakeRenderer(std::shared_ptr<rt::Mesh> mesh, std::shared_ptr<rt::Material> material, const glm::vec3& position,
                                          int layer = 0) {
        rt::GameObject* go = rt::GameObject::Create("Shape");
        go->SetLayer(layer);
        go->transform()->SetPosition(position);
        go->AddComponent<rt::MeshFilter>()->SetMesh(std::move(mesh));
        auto* r = go->AddComponent<rt::MeshRenderer>();
        r->SetMaterial(std::move(material));
        return r;
    }
};

} // namespace testing_render
