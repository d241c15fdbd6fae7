#pragma once
// The headless back end: plans every frame like the GL back end (same batches, same statistics)
// and draws nothing. It keeps no picture, so screenshots fail with a reason.

#include "rt/render/Renderer.h"

namespace rt::render {

class NullRenderer final : public Renderer {
public:
    const char* name() const override { return "null"; }
    bool Capture(Image& out, std::string& reason) override;

protected:
    void Execute(const FramePlan&) override {}
};

} // namespace rt::render
