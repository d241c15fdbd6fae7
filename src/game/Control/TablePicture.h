#pragma once
// A table row's picture (a model's or a weapon's icon). Start-up only finds its file; the pixels
// are read when a screen asks for them and freed when the last holder lets them go (the resource
// cache keeps none), so sixty model icons cost nothing until the model select screen shows them.
// Rows naming the same file share one picture while any holder keeps it. Main thread only.

#include "rt/render/Texture.h"

#include <memory>
#include <string>

namespace Quarr::Control {

class TablePicture {
public:
    TablePicture() = default;
    // The picture at resource path `path`, whose file was found.
    explicit TablePicture(std::string path) : m_path(std::move(path)) {}

    // There is a file for it.
    explicit operator bool() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

    // The picture, read now unless a holder still keeps it; nullptr without a file, or when the
    // file cannot be read (its loader logs that, once a read).
    std::shared_ptr<rt::Texture> Get() const;

private:
    std::string m_path;
};

} // namespace Quarr::Control
