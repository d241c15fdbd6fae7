#pragma once
// The OpenGL 3.3 core back end (loaded through libepoxy; shaders portable to GLES 3.0).
//
// A frame is drawn straight into the surface's default framebuffer when it can be (see
// DrawsStraight): the framebuffer is the screen's size, nothing needs the screen's picture apart
// and Capture can still read it after Present. Otherwise it is drawn into an offscreen picture of
// the screen's size (rt::Screen), and Present copies that picture into the default framebuffer,
// scaled to fit and letterboxed in black, and shows it. Either way Capture returns the screen at
// its own resolution, the same pixels by both paths, whatever the window. At a render scale below 1
// the cameras draw into a smaller picture that one pass stretches into place (into the window or
// the screen picture); the 2D overlay is then drawn over it at full size.
// GPU copies of meshes and textures are made on first use, refreshed when their version changes
// and freed when they are destroyed; merged piece geometry is kept until its set of pieces changes.
// The surface's context must be current on the main thread from Create until destruction.

#include "rt/render/GlSurface.h"
#include "rt/render/Renderer.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace rt::render {

// What the surface's default framebuffer offers, read from GL when the back end starts.
struct DefaultFramebuffer {
    bool exists = false;       // complete: a context made without a surface has none
    int depthBits = 0;         // of its depth buffer (0: none)
    bool keepsPicture = false; // still holds the frame after Present (GlSurface::KeepsPictureAfterPresent)
};

// What decides where one frame is drawn.
struct FrameTargetQuery {
    DefaultFramebuffer framebuffer;
    glm::ivec2 drawable{0}; // the default framebuffer's size now
    glm::ivec2 screen{0};   // the screen's
    bool readsScreen = false;       // an image pass starts from what the screen already shows
    bool framesCapturable = true;   // Capture must be able to read every frame after Present
};

// True when the frame can be drawn straight into the default framebuffer: it exists with a depth
// buffer as fine as the screen picture's (24 bits), has exactly the screen's size (no letterbox),
// no image pass reads the screen's picture back, and a capture after Present still finds the
// frame there (the surface keeps it, or frames need not stay capturable).
bool DrawsStraight(const FrameTargetQuery& query);

class GlRenderer final : public Renderer {
public:
    // nullptr with `fault` set when the context cannot run the renderer (too old, a shader failed).
    static std::unique_ptr<GlRenderer> Create(GlSurface& surface, std::string& fault);
    ~GlRenderer() override;

    const char* name() const override { return "gl"; }
    bool Capture(Image& out, std::string& reason) override;
    // "<GL version> | <renderer>", for logs.
    const std::string& deviceDescription() const;
    const DefaultFramebuffer& defaultFramebuffer() const;

    // Whether every frame must stay readable by Capture after Present (on unless turned off). On a
    // surface that does not keep its picture after Present (a window), frames are then drawn into
    // the screen picture and copied in; off, they go straight into the window and Capture refuses.
    void SetFramesCapturable(bool on);
    // Whether the last frame was drawn straight into the default framebuffer.
    bool lastFrameDrawnStraight() const;
    bool warmedUp() const override;
    // The merged models the last frame drew: triangles left out as faces between touching pieces,
    // and models whose hidden faces are still being looked for (all their faces drawn meanwhile).
    // `held` counts every merged geometry the back end still keeps, drawn by the last frame or not.
    struct MergedFaces {
        uint32_t hiddenTriangles = 0;
        uint32_t searching = 0;
        uint32_t held = 0;
    };
    MergedFaces mergedFaces() const;
    // How many times the light's shadow map was drawn since the back end started: once for a
    // scene standing still, every few frames while what casts it moves (ShadowSettings).
    uint64_t shadowMapsDrawn() const;
    // After the first map, each new one is filled over those few frames, a part a frame, while the
    // last one is shown: how many such parts were drawn since the back end started.
    uint64_t shadowMapPartsDrawn() const;
    // The fewest frames seen, since the back end started, from a fill's part drawn into a map to a
    // frame sampling that map, and from a frame sampling a map to a fill drawing into it (UINT64_MAX:
    // none yet). Under two, the rasteriser would have to finish a frame still in flight first.
    struct ShadowMapGaps {
        uint64_t drawnToSampled = UINT64_MAX, sampledToDrawn = UINT64_MAX;
    };
    ShadowMapGaps shadowMapGaps() const;
    // Screen cameras left out since the back end started because they draw nothing and their
    // depth clear reaches no later camera (the UI's camera in a level).
    uint64_t emptyCamerasSkipped() const;
    // A lit surface that casts no shadow (the ground) is drawn with the shadow map's lookup only
    // within the map's reach on screen (ShadowReach.h), and without it around that. Off: with the
    // lookup everywhere (the same picture, at more cost; for comparing). On from the start.
    void SetShadowReachUsed(bool on);
    // How many parts of such surfaces were drawn without the lookup since the back end started.
    uint64_t unshadowedBandsDrawn() const;
    // How many times the 2D overlay was drawn into its kept layer since the back end started: once
    // for an overlay standing still (then blended from the layer), again whenever it changes.
    uint64_t overlayLayersDrawn() const;

protected:
    void Execute(const FramePlan& plan) override;

private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace rt::render
