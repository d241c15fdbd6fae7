#pragma once
// Sits on the root of every level model's template: prepares the fracture kit's parts of the model
// (rigid roots initialised, every piece still in a cluster tagged "DemolitionModel") and watches
// the model's integrity every frame, ending the model when it falls below the threshold.

#include "kits/rx/CompositeDisposable.h"
#include "rt/core/Component.h"

#include <memory>
#include <vector>

namespace kits::fracture {
class RigidRoot;
class Connectivity;
} // namespace kits::fracture

class DemolitionModel : public rt::Behaviour {
public:
    void Init();
    // Mean integrity of the connectivity components in percent; not a number without any.
    float HP() const;

    void OnDestroy() override;

    const std::vector<rt::Ref<kits::fracture::Connectivity>>& Connectivitys() const { return m_connectivitys; }

private:
    std::vector<rt::Ref<kits::fracture::RigidRoot>> rigidRoots;
    std::vector<rt::Ref<kits::fracture::Connectivity>> m_connectivitys;
    std::unique_ptr<kits::rx::CompositeDisposable> m_watch;
};
