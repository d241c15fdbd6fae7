// icons: renders every weapon and every level model of the game database with the game's own
// renderer, offscreen, into the icons the records load:
//   assets/Resources/Icons/Gun/<weapon template name>.png
//   assets/Resources/Icons/DemolitionModel/<model template name>_icon.png
// Each template is placed alone in an empty scene and framed by an orthographic camera around the
// bounds of everything it draws (weapons from the side, barrel to the right; models from the front
// and a little above, as the player first sees them). It is lit from over the camera's shoulder
// with a strong ambient term, so even the dark gun metal reads on the store's navy tiles, and the
// background is keyed out to transparency with a thin pale rim left round the silhouette. Same
// content, same pictures: a rerun writes identical files.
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

// Light travelling along the view, turned 35 degrees down and 30 to the side: the faces the camera
// sees are the lit ones.
constexpr glm::vec3 kLightFromView{35.0f, 30.0f, 0.0f};
// The rim round the silhouette: pixels this many pixels from the picture (Chebyshev) ...
constexpr int kRimPixels = 2;
// ... take this colour at this alpha.
constexpr glm::u8vec4 kRim{235, 240, 255, 150};

// Keys out the background and rings what is left with the pale rim.
void KeyOut(rt::Image& image) {
    const int w = image.width, h = image.height;
    std::vector<uint8_t> solid(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < solid.size(); ++i) {
        const uint8_t* p = &image.rgba[i * 4];
        solid[i] = !(p[0] == kKey.r && p[1] == kKey.g && p[2] == kKey.b);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (solid[i]) continue;
            bool near = false;
            for (int dy = -kRimPixels; dy <= kRimPixels && !near; ++dy) {
                for (int dx = -kRimPixels; dx <= kRimPixels && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < w && ny < h && solid[static_cast<size_t>(ny) * w + nx];
                }
            }
            uint8_t* p = &image.rgba[i * 4];
            if (near) {
                p[0] = kRim.r, p[1] = kRim.g, p[2] = kRim.b, p[3] = kRim.a;
            } else {
                std::memset(p, 0, 4);
            }
        }
    }
}

bool Shoot(const Job& job, rt::render::Renderer& renderer, rt::GameObject* light, std::string& fault) {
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
    light->transform()->SetRotation(rotation * glm::quat(glm::radians(kLightFromView)));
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
    KeyOut(image);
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

    rt::RenderSettings::ambientLight = {0.62f, 0.62f, 0.66f, 1.0f};
    rt::GameObject* light = rt::GameObject::Create("IconLight");
    light->AddComponent<rt::Light>()->SetIntensity(1.35f);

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
        if (!Shoot(job, *renderer, light, fault)) {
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
