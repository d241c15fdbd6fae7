#include "game/Control/TablePicture.h"

#include "rt/core/Resources.h"

#include <map>

namespace Quarr::Control {
namespace {

// The pictures held somewhere now, by resource path (expired entries are replaced on the next read).
std::map<std::string, std::weak_ptr<rt::Texture>>& Shown() {
    static auto* shown = new std::map<std::string, std::weak_ptr<rt::Texture>>();
    return *shown;
}

} // namespace

std::shared_ptr<rt::Texture> TablePicture::Get() const {
    if (m_path.empty()) return nullptr;
    std::weak_ptr<rt::Texture>& entry = Shown()[m_path];
    if (std::shared_ptr<rt::Texture> kept = entry.lock()) return kept;
    std::shared_ptr<rt::Texture> picture = rt::Resources::Load<rt::Texture>(m_path);
    rt::Resources::Unload(m_path); // the holders alone keep it
    entry = picture;
    return picture;
}

} // namespace Quarr::Control
