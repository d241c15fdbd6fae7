/*
 * Loads, spawns, arms and releases the rig of a level run, and reports its state as JSON. The
 * rig's handle is not kept here: it is stored in the current run, and the functions that need the
 * rig look it up there again on each call, so without a run or a rig they do nothing or give null.
 * Init must have completed before equipping has a rig to act on. Weapon changes by id go to the
 * save first and then to the rig. The pivot belongs to the scene's visual group and is turned
 * independently of the rig under it.
 */
#include "game/Control/PlayerControl.h"

#include "M/Pool/MObjectPool.h"
#include "M/Test/MTest.h"
#include "game/Control/UserControl.h"
#include "game/Game/Player.h"
#include "game/Game/VisualGroup.h"
#include "game/Model/Weapon.h"
#include "game/View/PlayArea.h"
#include "game/Manager/GameManager.h"
#include "kits/task/LoadAsync.h"
#include "rt/app/StateReport.h"
#include "rt/core/Log.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Template.h"
#include "rt/render/Mesh.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/Screen.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Quarr::Control {
namespace {

Player* Current() {
    const Manager::LevelRun* run = Manager::GameManager::CurrentRun();
    return run ? run->Rig() : nullptr;
}

rt::Transform* PlayerPivot() {
    VisualGroup* group = Manager::GameManager::instance()->GetVisualGroup();
    return group ? group->PlayerPivot.Get() : nullptr;
}

nlohmann::ordered_json RectJson(const std::optional<rt::Rect>& r) {
    // A missing rectangle becomes JSON null, so a reader can tell "not shown" from a box of zero
    // size.
    if (!r) return nullptr;
    return {r->xMin(), r->yMin(), r->xMax(), r->yMax()};
}

// The resource paths of the meshes the held weapon draws, in template order.
nlohmann::ordered_json HeldMeshes(const Model::Weapon& weapon) {
    std::vector<rt::MeshFilter*> filters;
    weapon.gameObject()->GetComponentsInChildren(filters);
    nlohmann::ordered_json meshes = nlohmann::ordered_json::array();
    for (const rt::MeshFilter* f : filters) {
        // Filters without a mesh are skipped, and a mesh with no resource path is listed by its
        // filter's primitive instead.
        if (const rt::Mesh* mesh = f->meshPtr()) meshes.push_back(mesh->ResourcePath().empty() ? f->primitive() : mesh->ResourcePath());
    }
    return meshes;
}

// Where the held weapon shows (screen pixels: min x, min y, max x, max y), where the HUD's fire
// button sits, whether the two boxes stay apart, whether the weapon's box is centred in the lower
// right quarter of the screen, and how far (degrees) the barrel turns from the view.
nlohmann::ordered_json HeldView(const Player& p) {
    const std::optional<rt::Rect> shown = p.WeaponScreenRect();
    const std::optional<rt::Rect> fire = View::GameHudFireButton();
    // Two boxes are apart when one ends before the other begins on either axis. Shared edges count
    // as apart: a weapon starting at x 900 clears a button ending at x 900. If either box is
    // missing the result is false, not true.
    const bool clear = shown && fire &&
                       (shown->xMax() <= fire->xMin() || shown->xMin() >= fire->xMax() || shown->yMax() <= fire->yMin() ||
                        shown->yMin() >= fire->yMax());
    const glm::vec2 middle = glm::vec2(rt::Screen::size()) * 0.5f;
    // Screen y grows upwards here, so "lower" means a smaller y. On a 1920 x 1080 screen the
    // middle is (960, 540), and a box centred at (1400, 300) passes.
    const bool lowerRight = shown && shown->center().x > middle.x && shown->center().y < middle.y;
    const std::optional<float> barrel = p.WeaponBarrelAngle();
    return {{"screen", RectJson(shown)}, {"fireButton", RectJson(fire)}, {"clearOfFire", clear}, {"lowerRight", lowerRight},
            {"barrelFromView", barrel ? nlohmann::ordered_json(*barrel) : nlohmann::ordered_json(nullptr)}};
}

nlohmann::ordered_json PlayerPart() {
    Player* p = Current();
    // The report entry stays registered after Release, so this has to answer when there is no rig.
    if (!p) return nullptr;
    nlohmann::ordered_json weapon = nullptr;
    if (Model::Weapon* w = p->Weapon()) {
        weapon = {{"id", w->Data() ? w->Data()->id : ""}, {"bullets", w->BulletCount()}, {"reserve", w->BulletMaxCount()},
                  {"capacity", w->Data() ? w->Data()->bulletCount : 0}, {"ready", w->IsReady()},
                  {"meshes", HeldMeshes(*w)}, {"view", HeldView(*p)}};
    }
    nlohmann::ordered_json area = nullptr, bounds = nullptr;
    const std::optional<rt::Rect>& framed = p->FramedArea();
    const std::optional<glm::vec4> box = p->ModelScreenBounds();
    if (framed) area = {framed->xMin(), framed->yMin(), framed->xMax(), framed->yMax()};
    if (box) bounds = {box->x, box->y, box->z, box->w};
    constexpr float kSlack = 0.5f; // pixels
    // The model's box holds min x, min y, max x, max y in x, y, z, w. With the slack, a play area
    // starting at x 100 accepts a model starting at 99.6 but not one at 99.4. False when either
    // box is missing.
    const bool inside = framed && box && box->x >= framed->xMin() - kSlack && box->y >= framed->yMin() - kSlack &&
                        box->z <= framed->xMax() + kSlack && box->w <= framed->yMax() + kSlack;
    // The fire hint never covers the model.
    const std::optional<rt::Rect> hint = p->FireGuideScreenRect();
    // A hint that is not shown counts as clear, but a model without screen bounds makes this
    // false.
    const bool hintClear = box && (!hint || hint->xMax() <= box->x || hint->xMin() >= box->z || hint->yMax() <= box->y ||
                                   hint->yMin() >= box->w);
    return {{"yaw", p->Yaw()}, {"pitch", p->Pitch()}, {"reload", p->IsReload()}, {"dragOn", p->IsDragOn()},
            {"aimAlpha", p->AimAlpha()}, {"aimOnModel", p->AimOnModel()}, {"weapon", weapon},
            {"framing", {{"playArea", area}, {"model", bounds}, {"inside", inside}, {"hintClear", hintClear}}}};
}

} // namespace

Player* PlayerControl::GetPlyare() { return Current(); }

kits::task::Task<> PlayerControl::Init() {
    rt::Transform* pivot = PlayerPivot();
    if (!pivot) throw std::runtime_error("the scene anchor has no player pivot");
    // Undoes the turns RotatePivot made, which would otherwise carry over into the new run.
    pivot->SetLocalRotation(glm::quat(1, 0, 0, 0));
    kits::task::Task<std::shared_ptr<rt::Prefab>> loading = kits::task::LoadResourceAsync<rt::Prefab>(PlayerTemplate);
    std::shared_ptr<rt::Prefab> prefab = co_await loading;
    // Checked before anything is spawned, so a bad template fails the task and leaves the run's
    // rig handle as it was.
    if (!prefab || !prefab->root() || !prefab->root()->GetComponent<Player>()) {
        throw std::runtime_error(std::string("no player template at ") + PlayerTemplate);
    }
    Player* player = MObjectPool::Spawn(prefab->root()->GetComponent<Player>(), PlayerPivot());
    // Stored before the weapon lookup below, which can throw: the run then already holds the rig,
    // and Release can find it.
    Manager::GameManager::instance()->Run().SetRig(player);
    player->transform()->SetLocalPosition({0, 0, -5});
    player->transform()->SetLocalScale({1, 1, 1});
    player->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    const std::string& equipped = UserControl::MyData().equipWeapon;
    std::shared_ptr<TabulaControl::WeaponRecord> record = TabulaControl::GetWeaponData(equipped);
    if (!record) throw std::runtime_error("the save equips the weapon '" + equipped + "', which the weapon table has no row for");
    player->EquipWeapon(record);
    player->Init();
    // PlayerPart looks the rig up at each call, so the entry follows whichever rig the run holds.
    rt::StateReport::Register("player", &PlayerPart);
    co_await kits::task::NextFrame();
}

kits::task::Task<> PlayerControl::Release() {
    if (Player* player = Current()) {
        player->Release();
        // The rig was found through the current run, so the run is not tested again. Clearing the
        // handle makes a second Release do nothing but wait a frame.
        Manager::GameManager::CurrentRun()->SetRig(nullptr);
    }
    co_await kits::task::NextFrame();
}

void PlayerControl::TryEquipWeapon(std::shared_ptr<TabulaControl::WeaponRecord> data) {
    if (Player* player = Current()) player->EquipWeapon(std::move(data));
}

void PlayerControl::EquipWeapon(const std::string& id) {
    // A weapon not owned is equipped on the rig for this run only.
    if (!UserControl::EquipWeapon(id)) rt::Log::Debug("[PlayerControl] " + id + " is not owned: equipped for this level run only");
    // An id without a record leaves the rig's weapon as it is. Without a rig, TryEquipWeapon does
    // nothing and only the save is affected.
    if (auto record = TabulaControl::GetWeaponData(id)) TryEquipWeapon(record);
}

void PlayerControl::Test() {
    M::MTest::AddButtonWithText("Player/ADD Weapon", [](const std::string& text) {
        // An unknown id would be saved as owned and equipped, and the next level could not arm the rig.
        if (!TabulaControl::GetWeaponData(text)) {
            rt::Log::Error("[PlayerControl] ADD Weapon : no weapon has the id '" + text + "'");
            return;
        }
        // Owning the weapon already is no failure: it is logged and the weapon is still equipped.
        if (!UserControl::AddWeapon(text)) rt::Log::Debug("[PlayerControl] ADD Weapon : " + text + " is owned already");
        EquipWeapon(text);
    });
}

void PlayerControl::RotatePivot(float value) {
    rt::Transform* pivot = PlayerPivot();
    if (!pivot) return;
    const float y = pivot->localEulerAngles().y;
    // A positive value lowers the yaw: from 30 degrees, a value of 5 gives 25. Pitch and roll are
    // written as 0, so any tilt on the pivot is dropped.
    pivot->SetLocalEulerAngles({0, y - value, 0});
}

} // namespace Quarr::Control
