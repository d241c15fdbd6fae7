#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, showing the portrait screen
// (rt::Screen, 720 × 1280 by default) scaled to fit and letterboxed. The mouse acts as one finger;
// touches are fingers. Pointer events go to rt::Input in screen pixels (origin bottom-left); a
// press in the letterbox bars is ignored, a drag leaving the screen is clamped to its edge. Focus
// changes go to rt::App::SetFocus (a lost focus also lifts any pressed pointer).
//
// Offscreen: with WindowSettings::offscreen (or SDL_VIDEODRIVER=offscreen in the environment) the
// window is SDL's offscreen one, drawn through EGL (Mesa's llvmpipe without a GPU), needing no
// display; it is exactly the screen's size and never vsynced.
// One window at a time; main thread only; its GL context stays current while it lives.

#include "rt/render/GlSurface.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Window;

namespace rt {

// What the keyboard typed into the window: text (UTF-8), one of the editing keys, or a function
// key (F1 to F12; held keys do not repeat).
struct TypedInput {
    enum class Kind : uint8_t { Text, Backspace, Return, Escape, Function } kind = Kind::Text;
    std::string text;     // for Kind::Text
    int functionKey = 0;  // 1 to 12, for Kind::Function
};
using TypedInputHandler = std::function<void(const TypedInput&)>;

struct WindowSettings {
    std::string title = "Wreckoning";
    bool offscreen = false; // SDL's offscreen driver: no display, no visible window
    bool vsync = true;      // windowed only
};

class Window final : public render::GlSurface {
public:
    // Opens the window. nullptr with `fault` set to one sentence when it cannot (no display, no GL 3.3).
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& fault);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles the window's pending events (pointer, touch, focus, close). Call once a frame, before the step.
    void PollEvents();
    // Where typed text and the editing keys go (the UI's text input); none: they are dropped.
    void SetTypedInputHandler(TypedInputHandler handler) { m_typedInput = std::move(handler); }
    // The user asked to close the window (or the process got SDL_QUIT).
    bool closeRequested() const { return m_closeRequested; }

    // Resizes the window (the user can too, by its frame): the screen keeps its size and portrait
    // aspect, shown scaled into the window and letterboxed; pointer positions follow.
    void Resize(const glm::ivec2& windowSize);
    glm::ivec2 DrawableSize() const override;
    void Present() override;
    // True for a single-buffered framebuffer (the offscreen driver's EGL pbuffer); a double-buffered
    // window's back buffer is undefined after a swap.
    bool KeepsPictureAfterPresent() const override { return m_keepsPicture; }

    bool offscreen() const { return m_offscreen; }
    // SDL's name of the video driver in use ("x11", "wayland", "offscreen", ...).
    const std::string& videoDriver() const { return m_driver; }
    // A point in window coordinates (SDL window units, origin top-left) as screen pixels (origin
    // bottom-left); `inside` tells whether it lies on the screen rather than in the letterbox bars.
    glm::vec2 WindowToScreen(const glm::vec2& windowPoint, bool& inside) const;

    // Whether SDL_VIDEODRIVER asks for the offscreen driver.
    static bool OffscreenRequested();

private:
    Window() = default;
    void QueuePointer(int phase, int pointerId, const glm::vec2& windowPoint);
    void ReleaseAllPointers();

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_offscreen = false;
    bool m_keepsPicture = false;
    bool m_closeRequested = false;
    std::string m_driver;
    TypedInputHandler m_typedInput;
    bool m_mouseDown = false;
    std::unordered_map<long long, int> m_fingers; // SDL finger id -> pointer id
    std::unordered_map<int, glm::vec2> m_lastPositions; // pointer id -> last screen position
};

} // namespace rt
