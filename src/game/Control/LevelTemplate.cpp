#include "game/Control/LevelTemplate.h"

#include "game/Game/DemolitionModel.h"
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/RigidRoot.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Template.h"

#include <optional>
#include <vector>

namespace Quarr::Control {
namespace {

size_t s_live = 0;

// The first error a hold kept (the deepest layer's, which names the file), if any.
std::optional<std::string> FirstError(const rt::LogHold& held) {
    for (const rt::LogEntry& e : held.Entries()) {
        if (e.level == rt::LogLevel::Error) return e.text;
    }
    return std::nullopt;
}

std::string Row(const TabulaControl::ModelRecord& record) { return "model table row '" + record.name + "' column f_prefab: "; }

} // namespace

LevelTemplate::~LevelTemplate() { --s_live; }

size_t LevelTemplate::LiveCount() { return s_live; }

std::shared_ptr<LevelTemplate> LevelTemplate::Load(const TabulaControl::ModelRecord& record) {
    const std::string& path = record.templatePath;
    std::shared_ptr<rt::Prefab> prefab;
    {
        rt::LogHold held;
        prefab = rt::Resources::Load<rt::Prefab>(path);
        if (!prefab || !prefab->root()) {
            const std::optional<std::string> why = FirstError(held);
            held.Drop(); // folded into the one error below
            throw ContentError(Row(record) + "the template '" + path + "' cannot be loaded: " +
                               (why ? *why : "there is no file '" + path + ".json'"));
        }
    } // a sound load prints what it said
    // The cache lets go of the template and of its model file: this holder, and the model placed
    // from it, are all that keep them.
    rt::Resources::Unload(path);
    std::vector<kits::fracture::RigidRoot*> roots;
    constexpr bool includeInactive = true;
    prefab->root()->GetComponentsInChildren(roots, includeInactive);
    for (const kits::fracture::RigidRoot* root : roots) {
        // A Connectivity names the same file as its RigidRoot in every level template.
        if (const kits::fracture::FractureAsset* asset = root->asset()) rt::Resources::Unload(asset->ResourcePath());
    }

    DemolitionModel* model = prefab->root()->GetComponent<DemolitionModel>();
    if (!model) throw ContentError(Row(record) + "template '" + path + "' has no DemolitionModel component");
    // A model whose pieces start without health would break at a touch (or never, for a value
    // that is not a number).
    std::vector<kits::fracture::Connectivity*> connectivitys;
    prefab->root()->GetComponentsInChildren(connectivitys, includeInactive);
    for (const kits::fracture::Connectivity* c : connectivitys) {
        if (!(c->pieceHealth() > 0.0f)) {
            throw ContentError(Row(record) + "template '" + path + "' gives its pieces a health of " + std::to_string(c->pieceHealth()) +
                               " (it must be above 0)");
        }
    }
    std::shared_ptr<LevelTemplate> loaded(new LevelTemplate());
    ++s_live;
    loaded->m_prefab = std::move(prefab);
    loaded->m_model = model;
    return loaded;
}

} // namespace Quarr::Control
