// Template JSON through the runtime's template loader with every component type of the game
// registered: loading (the JSON field visitor), reading every field back by name (the field
// reader the scenario runner uses), and cloning the template into the scene (the recording and
// replaying visitors), one frame of the clone's components, then tearing the scene down again.
#include "FuzzSupport.h"

#include "rt/core/App.h"
#include "rt/core/FieldReader.h"
#include "rt/core/GameObject.h"
#include "rt/core/Template.h"
#include "rt/core/Transform.h"

namespace {

void ReadAllFields(const rt::GameObject& object) {
    for (const auto& component : object.Components()) (void)rt::ReadFields(*component);
    for (rt::Transform* child : object.transform()->children()) ReadAllFields(*child->gameObject());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        const std::shared_ptr<rt::Prefab> prefab = rt::LoadTemplate(fuzz::Text(data, size), "fuzz.json");
        if (prefab) {
            ReadAllFields(*prefab->root());
            rt::GameObject* clone = rt::Instantiate(*prefab);
            if (clone) {
                ReadAllFields(*clone);
                rt::App::Step(1.0f / 60.0f); // the clone's components start and update once
            }
        }
    }
    rt::App::Shutdown(); // frees the scene, the templates it made and every singleton
    return 0;
}
