#include "game/Control/ModelControl.h"

#include "game/Control/LevelTemplate.h"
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
#include "kits/fracture/HangingLoad.h"
#include "kits/fracture/LooseCluster.h"
#include "kits/fracture/RigidRoot.h"
#include "kits/task/Awaiters.h"
#include "kits/tween/TransformTweens.h"
#include "kits/tween/ValueTweens.h"
#include "rt/app/StateReport.h"
#include "rt/core/App.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Template.h"
#include "rt/physics/ConvexHullCollider.h"
#include "rt/physics/PhysicsWorld.h"
#include "rt/render/MeshRenderer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace Quarr::Control {
namespace {

// Collision hulls computed ahead for one rigid root of the next model.
struct ShapeWarmup {
    std::unique_ptr<rt::physics::HullWarmup> hulls;
    glm::vec3 scale{1.0f}; // the world scale the pieces were expected at
};

// A level's template as loaded for one record of the model table, or why it could not be.
struct HeldTemplate {
    std::weak_ptr<const TabulaControl::ModelRecord> record; // expired once the tables are read again
    std::shared_ptr<LevelTemplate> loaded;                  // null when the load failed
    std::string failure;                                    // the ContentError's text when it failed

    bool IsFor(const std::shared_ptr<TabulaControl::ModelRecord>& r) const { return !record.expired() && record.lock() == r; }
};

struct ModelState {
    std::vector<rt::Ref<rt::Transform>> unShards; // m_modelUnShardsList
    int warmedLevel = -1;              // the level PrepareShapes started for, -1 for none
    size_t hullsAtPieces = 0;          // the main thread's hull computations when the model's pieces were made
    std::vector<ShapeWarmup> warmups;  // one per rigid root of that level's template, in order
    HeldTemplate prepared;             // the template of the level PrepareShapes was last asked for, until Init takes it
    HeldTemplate placed;               // the template of the model in the scene, until Release
};

// Created at the first call and never deleted, so no destructor runs on it at exit while other
// code might still ask for it.
ModelState& State() {
    static auto* state = new ModelState();
    return *state;
}

// The template of `record`, loaded once for PrepareShapes and the Init after it: the one prepared
// or placed when it is that record's, else loaded now (a failure is kept and given again, so
// the fault is reported once).
HeldTemplate TemplateFor(const std::shared_ptr<TabulaControl::ModelRecord>& record) {
    ModelState& state = State();
    if (state.prepared.IsFor(record)) return state.prepared;
    if (state.placed.IsFor(record) && state.placed.loaded) return state.placed;
    HeldTemplate held;
    held.record = record;
    try {
        held.loaded = LevelTemplate::Load(*record);
    } catch (const ContentError& e) {
        held.failure = e.what();
    }
    return held;
}

// The rigid roots of a model and the world scale of each under `pivotScale`, the model's own
// scale being 1 (Init places it so); a root whose pieces' scale is not the product of local
// scales (none in the game) is still listed and simply finds no matching hulls.
std::vector<std::pair<kits::fracture::RigidRoot*, glm::vec3>> RootsAndScales(const rt::GameObject& model, const glm::vec3& pivotScale) {
    std::vector<kits::fracture::RigidRoot*> roots;
    model.GetComponentsInChildren(roots, true);
    std::vector<std::pair<kits::fracture::RigidRoot*, glm::vec3>> out;
    for (kits::fracture::RigidRoot* root : roots) {
        glm::vec3 scale = pivotScale;
        for (const rt::Transform* t = root->transform(); t && t != model.transform(); t = t->parent()) scale *= t->localScale();
        out.emplace_back(root, scale);
    }
    return out;
}


Manager::LevelRun* Run() { return Manager::GameManager::CurrentRun(); }

nlohmann::ordered_json ModelPart() {
    DemolitionModel* model = ModelControl::GetModel();
    if (!model) return nullptr;
    size_t pieces = 0;
    size_t clusters = 0;      // loose clusters made so far, by shots, impacts and hanging loads
    uint64_t impactBonds = 0; // bonds broken by loose clusters landing hard
    uint64_t loadBonds = 0;   // bonds broken under what hung from them
    float drop = 0.0f;        // the largest fall of a piece's centre below where it was built, m
    size_t hanging = 0;       // pieces still part of the model that hang from above, heavy or not
    for (const auto& ref : model->Connectivitys()) {
        kits::fracture::Connectivity* c = ref.Get();
        if (!c) continue;
        pieces += c->PieceCount();
        const kits::fracture::ConnectivityGraph* graph = c->Graph();
        if (!graph) continue;
        clusters += graph->ClusterCount() - 1;
        impactBonds += c->ImpactBreakCount();
        loadBonds += c->LoadBreakCount();
        kits::fracture::HangingLoad load;
        kits::fracture::HangingLoadSettings settings;
        settings.dropTolerance = kits::fracture::HangingLoad::SuggestedDropTolerance(graph->Bonds());
        std::vector<float> masses(graph->PieceCount());
        for (uint32_t p = 0; p < graph->PieceCount(); ++p) masses[p] = c->PieceMass(p);
        load.FindOverloaded(*graph, masses, settings);
        hanging += load.Hanging().size();
        const rt::Transform* built = c->RestFrame(kits::fracture::kMainCluster);
        const std::span<const glm::vec3> centroids = graph->Bonds().Centroids();
        for (uint32_t p = 0; built && p < graph->PieceCount(); ++p) {
            const rt::Transform* now = c->RestFrame(graph->ClusterOf(p));
            if (!now) continue;
            drop = std::max(drop, built->TransformPoint(centroids[p]).y - now->TransformPoint(centroids[p]).y);
        }
    }
    // Loose pieces still wearing the glow (not yet cooled back to their own material).
    const rt::Material* glow = Manager::LoadManager::instance()->m_glowMat.Get();
    size_t glowing = 0;
    for (const rt::Ref<rt::Transform>& t : State().unShards) {
        const rt::MeshRenderer* r = t ? t->gameObject()->GetComponent<rt::MeshRenderer>() : nullptr;
        if (r && glow && r->material() == glow) ++glowing;
    }
    return {{"level", ModelControl::CurrentModelLevel()}, {"hp", model->HP()}, {"pieces", pieces}, {"loose", State().unShards.size()},
            {"glowing", glowing}, {"clusters", clusters}, {"impactBonds", impactBonds}, {"loadBonds", loadBonds}, {"drop", drop},
            {"hanging", hanging},
            // Collision hulls the frames computed since the pieces were made (those computed ahead
            // on a thread not counted): none at the start of a level.
            {"hullsComputed", rt::physics::ConvexHullCollider::HullComputationsOnThisThread() - State().hullsAtPieces}};
}

} // namespace

DemolitionModel* ModelControl::GetModel() {
    const Manager::LevelRun* run = Run();
    return run ? run->Model() : nullptr;
}

int ModelControl::CurrentModelLevel() {
    const Manager::LevelRun* run = Run();
    return run ? run->Level() : 0;
}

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
    // Hull work still running at exit is waited for while the physics layer is still there.
    rt::App::AddShutdownCall([] { ForgetTemplates(); });
    kits::fracture::FractureCallbacks& callbacks = kits::fracture::FractureCallbacks::Global();
    callbacks.onPieceBrokeLoose = [](rt::Transform* piece) { AddUnSards(piece); };
    callbacks.onClusterCreated = [](kits::fracture::LooseCluster& cluster) { AddCluster(cluster); };
}

namespace {

// Starts computing the hulls of `model`'s pieces for `level` (see PrepareShapes).
void WarmShapes(int level, const LevelTemplate& model, const glm::vec3& pivotScale) {
    ModelState& state = State();
    if (state.warmedLevel == level) return;
    state.warmups.clear(); // an earlier level's work goes unused
    state.warmedLevel = level;
    for (const auto& [root, scale] : RootsAndScales(*model.Model()->gameObject(), pivotScale)) {
        ShapeWarmup& warmup = state.warmups.emplace_back();
        warmup.hulls = std::make_unique<rt::physics::HullWarmup>();
        warmup.scale = scale;
        if (root->IsInitialised()) continue; // made pieces: nothing to compute ahead
        std::vector<std::vector<glm::vec3>> points = root->PieceHullPoints();
        if (!points.empty()) warmup.hulls->Start(std::move(points), scale);
    }
}

} // namespace

void ModelControl::PrepareShapes(int level, const glm::vec3& pivotScale) {
    ModelState& state = State();
    const TabulaControl::ModelList& models = TabulaControl::ModelDataList();
    if (models.empty()) return;
    level = std::clamp(level, 0, static_cast<int>(models.size()) - 1);
    state.prepared = TemplateFor(models[static_cast<size_t>(level)]); // an earlier level's prepared template goes
    if (state.prepared.loaded) WarmShapes(level, *state.prepared.loaded, pivotScale); // else Init reports it
}

kits::task::Task<> ModelControl::Init(int level) {
    if (GetModel()) {
        kits::task::Task<> released = Release();
        co_await released;
    }
    const TabulaControl::ModelList& models = TabulaControl::ModelDataList();
    if (models.empty()) throw std::runtime_error("the model list is empty");
    const int n = static_cast<int>(models.size());
    if (level >= n) level = n - 1;
    const auto& record = models[static_cast<size_t>(std::max(0, level))];
    Manager::GameManager* gm = Manager::GameManager::instance();
    VisualGroup* group = gm->GetVisualGroup();
    if (!group || !group->ModelPivot) throw std::runtime_error("the scene anchor has no model pivot");
    HeldTemplate held = TemplateFor(record);
    State().prepared = {};
    if (!held.loaded) throw ContentError(held.failure);
    DemolitionModel* model = rt::Instantiate(held.loaded->Model(), group->ModelPivot.Get());
    State().placed = std::move(held);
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
    gm->Run().SetModel(model, level);
    State().unShards.clear();
    rt::StateReport::Register("model", &ModelPart);
    WarmShapes(std::clamp(level, 0, n - 1), *State().placed.loaded, group->ModelPivot->lossyScale()); // at once if nothing did earlier
    co_await kits::task::Frames(2);
    if (DemolitionModel* m = GetModel()) {
        // The hulls computed ahead go to the physics layer's table before the pieces are made,
        // those of roots at the scale they were computed for only.
        ModelState& state = State();
        const rt::Transform* pivot = m->transform()->parent();
        const auto roots = RootsAndScales(*m->gameObject(), pivot ? pivot->lossyScale() : glm::vec3(1.0f));
        if (state.warmedLevel == std::clamp(level, 0, n - 1) && roots.size() == state.warmups.size()) {
            for (size_t i = 0; i < roots.size(); ++i) {
                if (roots[i].first->transform()->lossyScale() == state.warmups[i].scale) state.warmups[i].hulls->Finish();
            }
        }
        state.warmedLevel = -1; // the work is taken; the warm-ups hold their hulls until the next level
        state.hullsAtPieces = rt::physics::ConvexHullCollider::HullComputationsOnThisThread();
        m->Init();
        // The pieces' bodies are built now rather than by the next frame's physics step: this
        // frame draws the new pieces' geometry for the first time, and the two costs together
        // would make one long frame.
        if (rt::physics::PhysicsWorld* world = rt::physics::PhysicsWorld::Find()) world->SyncBodies();
    }
    co_await kits::task::NextFrame();
}

kits::task::Task<> ModelControl::Release() {
    DemolitionModel* model = GetModel();
    if (!model) co_return;
    State().unShards.clear();
    kits::fracture::FractureManager& manager = kits::fracture::FractureManager::Instance();
    manager.DestroyFragments();
    manager.DestroyObject(model->gameObject());
    co_await kits::task::NextFrame();
    if (Manager::LevelRun* run = Run()) run->ClearModel();
    // The model went at the end of the last frame; its template goes now, unless the level is
    // prepared again (a replay keeps it).
    State().placed = {};
}

void ModelControl::ForgetTemplates() {
    ModelState& state = State();
    state.prepared = {};
    state.placed = {};
    state.warmups.clear();
    state.warmedLevel = -1;
}

kits::task::Task<size_t> ModelControl::CheckEveryModel() {
    size_t faults = 0;
    const TabulaControl::ModelList models = TabulaControl::ModelDataList(); // a copy: the list may be read again meanwhile
    for (size_t i = 0; i < models.size(); ++i) {
        try {
            // Loaded and let go at once: one level's model in memory at a time.
            LevelTemplate::Load(*models[i]);
        } catch (const ContentError& e) {
            ++faults;
            rt::Log::Error("[ModelControl] level " + std::to_string(i) + ": " + e.what());
        }
        co_await kits::task::NextFrame();
    }
    co_return faults;
}

void ModelControl::EndModel() {
    Manager::LevelRun* run = Run();
    if (!run || !run->MarkModelEnded()) return;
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
    // Hot: the glow at full strength over the piece's own colour, cooling to its own look.
    std::shared_ptr<rt::Material> own = renderer->sharedMaterial();
    const glm::vec4 ownColor = renderer->color();
    renderer->SetMaterial(Manager::LoadManager::instance()->m_glowMat.Shared());
    renderer->SetColor({ownColor.r, ownColor.g, ownColor.b, 1.0f});
    rt::Ref<rt::MeshRenderer> cooling(renderer);
    kits::tween::FadeTo(
        renderer, [cooling] { return cooling->color(); }, [cooling](const glm::vec4& c) { cooling->SetColor(c); }, 0.0f,
        GlowFadeDuration)
        .SetEase(kits::tween::Ease::OutQuad)
        .OnComplete([cooling, own = std::move(own), ownColor] {
            if (rt::MeshRenderer* r = cooling.Get()) {
                r->SetMaterial(own);
                r->SetColor(ownColor);
            }
        });
    kits::tween::Scale(transform, 0.01f, ShrinkDuration).SetDelay(ShrinkDelay);
}

void ModelControl::AddCluster(kits::fracture::LooseCluster& cluster) {
    // Pieces already listed are skipped one by one: a cluster of five with two known pieces adds
    // three.
    for (rt::Transform* piece : cluster.Pieces()) AddUnSards(piece);
}

} // namespace Quarr::Control
