/*
 * Draws a translucent panel of timing and scene figures through a callback that is registered with
 * Draw2D only while the overlay is visible. Each draw asks StatsOverlay::Lines for the text, sizes
 * the panel to the number of lines and puts the text one sorting step above it. Visibility, the
 * source id and the running averages live in one shared state, which Lines itself advances.
 */
#include "rt/render/StatsOverlay.h"

#include "rt/physics/PhysicsWorld.h"
#include "rt/render/DrawList2D.h"
#include "rt/render/Font.h"
#include "rt/render/Renderer.h"
#include "rt/render/Screen.h"

#include <cstdio>

namespace rt::render {
namespace {

constexpr int kSortOrder = 1 << 28; // above every canvas
constexpr float kFontSize = 20.0f;
constexpr float kLineHeight = 24.0f;
constexpr float kWidth = 250.0f;
constexpr double kSmoothing = 0.1; // weight of the newest frame in the shown figures
constexpr float kTopFraction = 0.2f; // of the screen's height, from its top to the panel's top

struct OverlayState {
    bool visible = false;
    Draw2DSourceId source = 0;
    double frameMs = 0.0, cpuMs = 0.0; // smoothed
};

// Built on first use and shared by SetVisible, visible and Lines.
OverlayState& State() {
    static OverlayState state;
    return state;
}

// Text beyond 63 characters is cut off. A format with a single placeholder ignores `b`.
std::string Format(const char* format, double a, double b = 0.0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

void Draw(DrawList2D& list) {
    const Renderer* renderer = Renderer::Current();
    if (!renderer) return;
    const std::vector<std::string> lines = StatsOverlay::Lines(*renderer);
    const float h = static_cast<float>(Screen::height());
    const float height = kLineHeight * static_cast<float>(lines.size()) + 12.0f;
    // With y upwards the top edge is fixed and the panel grows down: at height 1280 and seven
    // lines, the top is 1024, the height 180 and y 844.
    const Rect panel{8.0f, h * (1.0f - kTopFraction) - height, kWidth, height};
    list.AddRect(panel, {0.0f, 0.0f, 0.0f, 0.6f}, kSortOrder);
    TextSettings text;
    text.fontSize = kFontSize;
    text.wrap = false;
    text.color = {0.85f, 1.0f, 0.85f, 1.0f};
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    list.AddText(Font::Default(), all, {panel.x + 10.0f, panel.y + 6.0f, panel.width - 20.0f, panel.height - 12.0f}, text, kSortOrder + 1);
}

} // namespace

void StatsOverlay::SetVisible(bool visible) {
    OverlayState& s = State();
    // Without this return a repeated show would add a second source and lose the first one's id.
    if (s.visible == visible) return;
    s.visible = visible;
    if (visible) {
        s.source = Draw2D::AddSource(&Draw);
        // Zero makes the next timed frame start the averages afresh instead of blending with
        // figures from before hiding.
        s.frameMs = s.cpuMs = 0.0;
    } else {
        Draw2D::RemoveSource(s.source);
        s.source = 0;
    }
}

bool StatsOverlay::visible() { return State().visible; }

// Not a pure query: each call with a timed frame moves the averages, so a second call in a frame
// weighs that frame twice.
std::vector<std::string> StatsOverlay::Lines(const Renderer& renderer) {
    OverlayState& s = State();
    const FrameTiming& t = renderer.timing();
    if (t.frameMs > 0.0) {
        // The first sample is taken whole; later ones move a tenth of the way: 16 ms shown and 26
        // ms measured gives 17 ms.
        s.frameMs = s.frameMs <= 0.0 ? t.frameMs : s.frameMs + kSmoothing * (t.frameMs - s.frameMs);
        s.cpuMs = s.cpuMs <= 0.0 ? t.cpuMs : s.cpuMs + kSmoothing * (t.cpuMs - s.cpuMs);
    }
    std::vector<std::string> lines;
    lines.push_back(s.frameMs > 0.0 ? Format("%.0f fps", 1000.0 / s.frameMs) : "-- fps");
    lines.push_back(Format("frame %.1f ms", s.frameMs));
    lines.push_back(Format("cpu %.1f ms", s.cpuMs));
    // A negative GPU time means there is no measurement; zero still counts as one.
    lines.push_back(t.gpuMs >= 0.0 ? Format("gpu %.1f ms", t.gpuMs) : "gpu not measured");
    lines.push_back(Format("scale %.2f", t.renderScale));
    lines.push_back(Format("draw calls %.0f", renderer.stats().drawCalls));
    const physics::PhysicsWorld* world = physics::PhysicsWorld::Find();
    const double moving = world ? static_cast<double>(world->DynamicBodyCount()) : 0.0;
    const double all = world ? static_cast<double>(world->BodyCount()) : 0.0;
    lines.push_back(Format("bodies %.0f / %.0f", moving, all));
    return lines;
}

} // namespace rt::render
