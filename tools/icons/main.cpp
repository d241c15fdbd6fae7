// icons: renders every weapon and every level model of the game database with the game's own
// renderer, offscreen, into the icons the records load:
//   assets/Resources/Icons/Gun/<weapon template name>.png
//   assets/Resources/Icons/DemolitionModel/<model template name>_icon.png
// Each template is placed alone in an empty scene, lit by one light, and framed by an
// orthographic camera around the bounds of everything it draws (weapons from the side, barrel to
// the right; models from the front and a little above, as the player first sees them). The
// background is keyed out to transparency. Same content, same pictures: a rerun writes identical
// files.
//
// Run from the repository root after a build:
//   SDL_VIDEODRIVER=offscreen ./build/icons [--assets assets] [--size 256]

#include "game/Data/D_ModelData.h"
#include "game/Data/D_WeaponData.h"
#include "game/Data/GameDatabase.h"
#include "game/GameStartup.h"
#include "kits/fracture/RigidRoot.h"
#include "rt/core/App.h"
#include "rt/app/Window.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Template.h"
#include "rt/core/Transform.h"
#include "rt/render/Camera.h"
#include "rt/render/GlRenderer.h"
#include "rt/render/Light.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/ParticleSystem.h"
#include "rt/render/RenderSettings.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The key colour: nothing in the game's content is pure magenta.
constexpr glm::u8vec3 kKey{255, 0, 255};

struct Job {
    std::string templatePath;
    std::filesystem::path output;
    bool weapon = false;
};

// The view-space box of everything `root` draws, seen along `rotation`.
bool ViewBounds(rt::GameObject* root, const glm::quat& rotation, glm::vec3& lo, glm::vec3& hi) {
    std::vector<rt::MeshRenderer*> renderers;
    root->GetComponentsInChildren(renderers);
    const glm::mat3 toView = glm::mat3_cast(glm::conjugate(rotation));
    bool any = false;
    for (const rt::MeshRenderer* r : renderers) {
        if (!r->isActiveAndEnabled()) continue;
        const rt::MeshFilter* f = r->filter();
        const rt::Mesh* mesh = f ? f->meshPtr() : nullptr;
        if (!mesh || mesh->triangleCount() == 0) continue;
        const glm::mat4 model = r->transform()->localToWorldMatrix();
        for (const glm::vec3& p : mesh->positions()) {
            const glm::vec3 v = toView * glm::vec3(model * glm::vec4(p, 1.0f));
            lo = any ? glm::min(lo, v) : v;
            hi = any ? glm::max(hi, v) : v;
            any = true;
        }
    }
    return any;
}

bool Shoot(const Job& job, rt::render::Renderer& renderer, std::string& fault) {
    auto prefab = rt::Resources::Load<rt::Prefab>(job.templatePath);
    if (!prefab || !prefab->root()) {
        fault = "no template at '" + job.templatePath + "'";
        return false;
    }
    rt::GameObject* object = rt::Instantiate(*prefab);
    rt::App::Step(1.0f / 60.0f); // Awake and Start
    // A level builds its model's pieces when it starts; the icon builds them at once.
    std::vector<kits::fracture::RigidRoot*> roots;
    object->GetComponentsInChildren(roots);
    for (kits::fracture::RigidRoot* root : roots) root->Initialise();
    // Muzzle flashes and other effects are not part of the picture.
    std::vector<rt::render::ParticleSystem*> effects;
    object->GetComponentsInChildren(effects);
    for (rt::render::ParticleSystem* ps : effects) ps->gameObject()->SetActive(false);

    // Weapons from their right side (barrel pointing right), models from the front, a little above.
    const glm::vec3 euler = job.weapon ? glm::vec3(0.0f, -90.0f, 0.0f) : glm::vec3(12.0f, -20.0f, 0.0f);
    rt::GameObject* cameraObject = rt::GameObject::Create("IconCamera");
    cameraObject->transform()->SetEulerAngles(euler);
    const glm::quat rotation = cameraObject->transform()->rotation();
    glm::vec3 lo(0.0f), hi(0.0f);
    if (!ViewBounds(object, rotation, lo, hi)) {
        fault = "template '" + job.templatePath + "' draws nothing";
        rt::Destroy(object);
        rt::Destroy(cameraObject);
        rt::App::Step(1.0f / 60.0f);
        return false;
    }
    const glm::vec3 centre = (lo + hi) * 0.5f, size = hi - lo;
    auto* camera = cameraObject->AddComponent<rt::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(std::max(size.x, size.y) * 0.5f * 1.12f);
    camera->SetClearFlags(rt::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor({kKey.r / 255.0f, kKey.g / 255.0f, kKey.b / 255.0f, 1.0f});
    camera->SetNearClipPlane(0.01f);
    camera->SetFarClipPlane(size.z + 20.0f);
    cameraObject->transform()->SetPosition(rotation * glm::vec3(centre.x, centre.y, lo.z - 10.0f));

    rt::App::Step(1.0f / 60.0f); // draws the frame
    rt::Image image;
    const bool captured = renderer.Capture(image, fault);
    rt::Destroy(object);
    rt::Destroy(cameraObject);
    rt::App::Step(1.0f / 60.0f);
    if (!captured) return false;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] == kKey.r && image.rgba[i + 1] == kKey.g && image.rgba[i + 2] == kKey.b) std::memset(&image.rgba[i], 0, 4);
    }
    std::filesystem::create_directories(job.output.parent_path());
    return rt::WritePng(job.output, image, fault);
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path assets = "assets";
    int size = 256;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            size = std::atoi(argv[++i]);
        } else {
            std::cerr << "usage: icons [--assets DIR] [--size PIXELS]\n";
            return 2;
        }
    }
    if (size < 16 || size > 1024) {
        std::cerr << "icons: --size must be 16 to 1024 pixels\n";
        return 2;
    }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    rt::Paths::SetAssetsDir(assets);
    rt::Screen::SetSize(size, size);
    rt::WindowSettings settings;
    settings.offscreen = true;
    std::string fault;
    std::unique_ptr<rt::Window> window = rt::Window::Open(settings, fault);
    if (!window) {
        std::cerr << "icons: cannot open an offscreen window: " << fault << "\n";
        return 1;
    }
    rt::render::Renderer* renderer = rt::render::RenderSystem::Install(rt::render::GlRenderer::Create(*window, fault));
    if (!renderer) {
        std::cerr << "icons: cannot render: " << fault << "\n";
        return 1;
    }
    rt::App::SetPlaying(true);
    Quarr::GameStartup::RegisterScenes(); // the fracture kit's call-backs
    const kits::database::LoadResult loaded = GameDatabase::Load();
    if (!loaded.ok) {
        std::cerr << "icons: " << loaded.error << "\n";
        return 1;
    }

    rt::RenderSettings::ambientLight = {0.45f, 0.45f, 0.5f, 1.0f};
    rt::GameObject* light = rt::GameObject::Create("IconLight");
    light->transform()->SetEulerAngles({35.0f, -40.0f, 0.0f});
    light->AddComponent<rt::Light>();

    std::vector<Job> jobs;
    auto nameOf = [](const std::string& path) {
        auto prefab = rt::Resources::Load<rt::Prefab>(path);
        return prefab && prefab->root() ? prefab->root()->name() : std::string();
    };
    const std::filesystem::path icons = assets / "Resources" / "Icons";
    D_WeaponData::ForEachEntity([&](D_WeaponData& row) {
        jobs.push_back({row.f_prefab(), icons / "Gun" / (nameOf(row.f_prefab()) + ".png"), true});
    });
    D_ModelData::ForEachEntity([&](D_ModelData& row) {
        jobs.push_back({row.f_prefab(), icons / "DemolitionModel" / (nameOf(row.f_prefab()) + "_icon.png"), false});
    });
    int failures = 0;
    for (const Job& job : jobs) {
        if (job.output.stem().empty() || job.output.stem() == "_icon") {
            std::cerr << "icons: no template at '" << job.templatePath << "'\n";
            ++failures;
            continue;
        }
        if (!Shoot(job, *renderer, fault)) {
            std::cerr << "icons: " << job.output.string() << ": " << fault << "\n";
            ++failures;
            continue;
        }
        std::cout << job.output.string() << "\n";
    }
    rt::App::Shutdown();
    rt::render::RenderSystem::Uninstall();
    return failures == 0 ? 0 : 1;
}
