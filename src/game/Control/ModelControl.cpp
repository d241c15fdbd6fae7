#include "game/Control/ModelControl.h"

#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "game/Game/DemolitionModel.h"
#include "game/Game/VisualGroup.h"
#include "game/GameStartup.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/LoadManager.h"
#include "M/Core/MUtils.h"
#include "M/Test/MTest.h"
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/FractureCallbacks.h"
#include "kits/fracture/FractureManager.h"
#include "kits/fracture/LooseCluster.h"
#include "kits/fracture/RigidRoot.h"
#include "kits/task/Awaiters.h"
#include "kits/tween/TransformTweens.h"
#include "rt/app/StateReport.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Template.h"
#include "rt/render/MeshRenderer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace Quarr::Control {
namespace {

struct ModelState {
    rt::Ref<DemolitionModel> model;
    std::vector<rt::Ref<rt::Transform>> unShards; // m_modelUnShardsList
};

ModelState& State() {
    static auto* state = new ModelState();
    return *state;
}

nlohmann::ordered_json ModelPart() {
    DemolitionModel* model = State().model.Get();
    if (!model) return nullptr;
    size_t pieces = 0;
    for (const auto& c : model->Connectivitys()) {
        if (c) pieces += c->PieceCount();
    }
    return {{"level", ModelControl::m_modelLevel}, {"hp", model->HP()}, {"pieces", pieces}, {"loose", State().unShards.size()}};
}

} // namespace

DemolitionModel* ModelControl::GetModel() { return State().model.Get(); }
size_t ModelControl::UnShardCount() { return State().unShards.size(); }

void ModelControl::Test() {
    M::MTest::AddButtonWithText("Model/MODEL", [](const std::string& text) {
        std::int32_t level = 0;
        if (!M::MUtils::TryParseInt32(text, level)) {
            rt::Log::Error("[ModelControl] MODEL : '" + text + "' is not a decimal integer");
            return;
        }
        // A negative level would be saved as it is and name no model at the next start.
        if (level < 0) {
            rt::Log::Error("[ModelControl] MODEL : the level " + text + " is below 0");
            return;
        }
        if (!UserControl::SetLevel(level)) rt::Log::Error("[ModelControl] MODEL : the level " + text + " was refused");
        Manager::GameManager::instance()->GameExit();
    });
}

void ModelControl::InstallFractureCallbacks() {
    kits::fracture::FractureCallbacks& callbacks = kits::fracture::FractureCallbacks::Global();
    callbacks.onPieceBrokeLoose = [](rt::Transform* piece) { AddUnSards(piece); };
    callbacks.onClusterCreated = [](kits::fracture::LooseCluster& cluster) { AddCluster(cluster); };
}

kits::task::Task<> ModelControl::Init(int level) {
    m_modelLevel = level;
    if (State().model) {
        kits::task::Task<> released = Release();
        co_await released;
    }
    const TabulaControl::ModelList& models = TabulaControl::ModelDataList();
    if (models.empty()) throw std::runtime_error("the model list is empty");
    const int n = static_cast<int>(models.size());
    if (m_modelLevel >= n) m_modelLevel = n - 1;
    const auto& record = models[static_cast<size_t>(std::max(0, m_modelLevel))];
    VisualGroup* group = Manager::GameManager::instance()->GetVisualGroup();
    if (!group || !group->ModelPivot) throw std::runtime_error("the scene anchor has no model pivot");
    if (!record->prefab) throw std::runtime_error("model '" + record->id + "' has no template");
    DemolitionModel* model = rt::Instantiate(record->prefab.Get(), group->ModelPivot.Get());
    if (const auto& own = GameStartup::PlayMesh()) {
        // The player's own model takes the place of the level's before its pieces are built.
        std::vector<kits::fracture::RigidRoot*> roots;
        model->gameObject()->GetComponentsInChildren(roots);
        std::vector<kits::fracture::Connectivity*> links;
        model->gameObject()->GetComponentsInChildren(links);
        for (kits::fracture::RigidRoot* root : roots) root->SetAsset(own);
        for (kits::fracture::Connectivity* link : links) {
            link->SetAsset(own);
            link->SetPieceHealth(GameStartup::PlayMeshHealth());
        }
    }
    model->transform()->SetLocalPosition({0, 0, 0});
    model->transform()->SetLocalScale({1, 1, 1});
    model->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    model->gameObject()->SetActive(true);
    State().model = model;
    State().unShards.clear();
    rt::StateReport::Register("model", &ModelPart);
    co_await kits::task::Frames(2);
    if (DemolitionModel* m = State().model.Get()) m->Init();
    m_isModelEnd = false;
    co_await kits::task::NextFrame();
}

kits::task::Task<> ModelControl::Release() {
    DemolitionModel* model = State().model.Get();
    if (!model) co_return;
    State().unShards.clear();
    kits::fracture::FractureManager& manager = kits::fracture::FractureManager::Instance();
    manager.DestroyFragments();
    manager.DestroyObject(model->gameObject());
    co_await kits::task::NextFrame();
    State().model.Reset();
}

void ModelControl::EndModel() {
    if (m_isModelEnd) return;
    m_isModelEnd = true;
    Manager::GameManager::instance()->GameComplte();
}

void ModelControl::AddUnSards(rt::Transform* transform) {
    if (!transform) return;
    auto& list = State().unShards;
    if (std::any_of(list.begin(), list.end(), [&](const rt::Ref<rt::Transform>& t) { return t.Get() == transform; })) return;
    list.emplace_back(transform);
    transform->gameObject()->SetTag(Manager::GameManager::Tag_UnDemolitionModel);
    rt::MeshRenderer* renderer = transform->gameObject()->GetComponent<rt::MeshRenderer>();
    if (!renderer) {
        rt::Log::Error("[ModelControl] AddUnSards() '" + transform->gameObject()->name() + "' has no mesh renderer");
        return; // stays tagged and listed
    }
    renderer->SetMaterial(Manager::LoadManager::instance()->m_glowMat.Shared());
    kits::tween::Scale(transform, 0.01f, ShrinkDuration).SetDelay(ShrinkDelay);
}

void ModelControl::AddCluster(kits::fracture::LooseCluster& cluster) {
    for (rt::Transform* piece : cluster.Pieces()) AddUnSards(piece);
}

} // namespace Quarr::Control
