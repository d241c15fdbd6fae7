/*
 * Prepares a level model for demolition and ends it once too little of it is left. Init() collects
 * the fracture components, initialises the roots, tags the pieces and subscribes to changes of
 * HP(). That subscription calls back into this object, so it is disposed on destruction.
 */
#include "game/Game/DemolitionModel.h"

#include "game/Control/ModelControl.h"
#include "game/Manager/GameManager.h"
#include "game/Tools/QuarrTools.h"
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/RigidRoot.h"
#include "kits/rx/FrameSources.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"

#include <cmath>

RT_REGISTER_COMPONENT(DemolitionModel, "DemolitionModel");

void DemolitionModel::Init() {
    std::vector<kits::fracture::RigidRoot*> roots;
    gameObject()->GetComponentsInChildren(roots);
    std::vector<kits::fracture::Connectivity*> connectivitys;
    gameObject()->GetComponentsInChildren(connectivitys);
    rigidRoots.assign(roots.begin(), roots.end());
    m_connectivitys.assign(connectivitys.begin(), connectivitys.end());
    for (kits::fracture::RigidRoot* root : roots) root->Initialise();
    for (kits::fracture::Connectivity* c : connectivitys) {
        // Player::Step() fires at objects with this tag, so a piece left without it would not
        // trigger a shot.
        for (rt::Transform* piece : c->ClusterPieces()) piece->gameObject()->SetTag(Quarr::Manager::GameManager::Tag_DemolitionModel);
    }
    if (connectivitys.empty()) {
        rt::Log::Warning("[DemolitionModel] '" + gameObject()->name() + "' has no connectivity component: its integrity is undefined and it never ends");
    }
    // The integrity watch: once a frame; a change below the threshold ends the model.
    if (m_watch) m_watch->Dispose();
    m_watch = std::make_unique<kits::rx::CompositeDisposable>();
    kits::rx::EveryValueChanged([this] { return HP(); }).Subscribe([](float hp) {
        // Without connectivity components HP() is NaN and this comparison is false, so the model
        // does not end.
        if (hp < Quarr::Manager::GameManager::ModelHpPercentMin) Quarr::Control::ModelControl::EndModel();
    }).AddTo(*m_watch);
}

float DemolitionModel::HP() const {
    float sum = 0.0f;
    int count = 0;
    for (const auto& c : m_connectivitys) {
        // A component that no longer exists drops out of both sum and count. Two left at 80 and 60
        // give 140 of 200, or 70 percent.
        if (kits::fracture::Connectivity* connectivity = c.Get()) {
            sum += connectivity->Integrity();
            ++count;
        }
    }
    return Quarr::Tools::QuarrTools::GetPercent(sum, static_cast<float>(count * 100), 100.0f, 0.0f);
}

void DemolitionModel::OnDestroy() {
    if (m_watch) m_watch->Dispose();
}
