/*
 * Decides by an object's tag whether a ray hit ends the aim; one without an object does.
 */
#include "game/Tools/AimFilter.h"

#include "game/Manager/GameManager.h"

namespace Quarr::Tools {

bool StopsAim(const rt::physics::RaycastHit& hit) {
    const rt::GameObject* object = hit.gameObject.Get();
    return !object || !object->CompareTag(Manager::GameManager::Tag_UnDemolitionModel);
}

} // namespace Quarr::Tools
