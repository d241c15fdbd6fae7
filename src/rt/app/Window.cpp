/*
 * Opens an SDL window with an OpenGL context and turns SDL's events into the runtime's input,
 * focus and close signals. Open picks a video driver, sets the context attributes, then creates
 * window and context in that order; a failure fills the fault text and returns null. Afterwards
 * PollEvents drains SDL's queue, and pointer events pass through WindowToScreen, which maps window
 * coordinates to game screen pixels inside the letterbox. The pressed mouse flag and the finger
 * map are shared by the event cases and decide which moves and releases are passed on.
 */
#include "rt/app/Window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include "rt/render/GlApi.h"
#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>
#endif

#include "rt/audio/Audio.h"
#include "rt/core/App.h"
#include "rt/app/Input.h"
#include "rt/render/DriverLeakGuard.h"
#include "rt/render/StatsOverlay.h"
#include "rt/render/Screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace rt {
namespace {

// The values follow the order of PointerPhase, because QueuePointer casts them straight to it.
enum Phase { kDown = 0, kMove = 1, kUp = 2 };

// A variable set to an empty string counts as unset.
[[maybe_unused]] bool EnvSet(const char* name) { // the display checks of Linux desktops
    const char* v = std::getenv(name);
    return v && *v;
}

} // namespace

bool Window::OffscreenRequested() {
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return v && std::strcmp(v, "offscreen") == 0;
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& fault) {
    const bool offscreen = settings.offscreen || OffscreenRequested();
#if defined(__linux__)
    // An explicit SDL_VIDEODRIVER skips this check, leaving SDL to accept or reject the named
    // driver.
    if (!offscreen && !EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
        fault = "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    // Without a Wayland display, go straight to X11 (probing Wayland only prints noise).
    if (!offscreen && !EnvSet("SDL_VIDEODRIVER") && !EnvSet("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
#if !defined(__EMSCRIPTEN__) // the browser's one driver is its canvas
    if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
#endif
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches arrive as touches only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    const render::detail::DriverLeakGuard driverLeaks;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fault = std::string("the video system could not start (") + SDL_GetError() + ")";
        return nullptr;
    }
    // From here on, every early return destroys this object, and its destructor releases what was
    // made and balances the SDL_InitSubSystem call above.
    std::unique_ptr<Window> w(new Window());
    w->m_offscreen = offscreen;
    const char* driver = SDL_GetCurrentVideoDriver();
    w->m_driver = driver ? driver : "";
    // SDL may have settled on a driver that shows nothing. SDL_VIDEODRIVER=dummy, for example,
    // passes the display check above but is refused here, since only "offscreen" counts as a
    // request to run unseen.
    if (!offscreen && (w->m_driver == "offscreen" || w->m_driver == "dummy")) {
        fault = "there is no display to open a window on (only SDL's " + w->m_driver + " video driver is available)";
        return nullptr;
    }

#if defined(__EMSCRIPTEN__)
    // The page's canvas with a WebGL 2 context (OpenGL ES 3.0).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
    // SDL reads these attributes when it creates the window and the context, so they must all be
    // set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Frames are drawn straight into the window when nothing needs a separate screen picture, so
    // its framebuffer needs a depth buffer like the screen picture's.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    int width = Screen::width(), height = Screen::height();
    Uint32 flags = SDL_WINDOW_OPENGL;
#if defined(__EMSCRIPTEN__)
    // The canvas takes the size the page gives it (CSS pixels); its pixels follow the device's
    // pixel ratio, and the game letterboxes itself inside.
    double cssWidth = 0.0, cssHeight = 0.0;
    // Until the page has laid the canvas out its size can be below one pixel; the game's screen
    // size is then kept.
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) == EMSCRIPTEN_RESULT_SUCCESS && cssWidth >= 1.0 &&
        cssHeight >= 1.0) {
        width = static_cast<int>(cssWidth);
        height = static_cast<int>(cssHeight);
    }
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#else
    if (!offscreen) {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // Shrinks the window to fit 92% of the usable desktop, keeping its proportions and
            // never enlarging it. A 1080x1920 screen on a 1920x1040 desktop gives min(1,
            // 956.8/1920, 1766.4/1080), about 0.498, so the window becomes 538x956.
            const float scale = std::min({1.0f, 0.92f * static_cast<float>(usable.h) / static_cast<float>(height),
                                          0.92f * static_cast<float>(usable.w) / static_cast<float>(width)});
            width = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
            height = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
        }
    } else {
        // A hidden window keeps the full screen size, because the desktop does not limit it.
        flags |= SDL_WINDOW_HIDDEN;
    }
#endif
    w->m_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->m_window) {
        fault = std::string("the window could not be created (") + SDL_GetError() + ")";
        return nullptr;
    }
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) {
        fault = std::string("no OpenGL 3.3 core context could be created (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->m_window, static_cast<SDL_GLContext>(w->m_context));
    // The swap interval belongs to the current context, so this follows SDL_GL_MakeCurrent.
    // Offscreen runs do not wait for a display refresh.
    SDL_GL_SetSwapInterval(settings.vsync && !offscreen ? 1 : 0);
#if defined(__EMSCRIPTEN__)
    // The canvas is cleared after it is shown (no preserved drawing buffer).
    w->m_keepsPicture = false;
#else
    // A single-buffered surface (the offscreen driver's pbuffer) is left as it is by a swap.
    GLboolean doubleBuffered = GL_TRUE;
    // If the query writes nothing, the initial GL_TRUE stands and the picture is treated as lost
    // after a swap.
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    w->m_keepsPicture = doubleBuffered == GL_FALSE;
#endif
    return w;
}

Window::~Window() {
    const render::detail::DriverLeakGuard driverLeaks;
    // The context goes before the window it was created for; either may be missing when Open
    // failed part way.
    if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); // counted: other users of SDL (audio) keep theirs
}

// Each side is held to at least 1, so a zero or negative request still gives SDL a valid size.
void Window::Resize(const glm::ivec2& windowSize) { SDL_SetWindowSize(m_window, std::max(windowSize.x, 1), std::max(windowSize.y, 1)); }

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {w, h};
}

void Window::Present() { SDL_GL_SwapWindow(m_window); }

glm::vec2 Window::WindowToScreen(const glm::vec2& windowPoint, bool& inside) const {
    int w = 0, h = 0;
    // SDL reports the mouse in window units, which differ from drawable pixels on high-DPI
    // displays, so the letterbox is computed from the window size.
    SDL_GetWindowSize(m_window, &w, &h);
    const Rect box = Screen::Letterbox({static_cast<float>(w), static_cast<float>(h)});
    // The letterbox is centred, so its distance from the top equals box.y.
    const glm::vec2 local((windowPoint.x - box.x) / std::max(box.width, 1.0f), (windowPoint.y - box.y) / std::max(box.height, 1.0f));
    // Tested before clamping, so the caller can tell a point in the bars from one on the edge; the
    // edges themselves count as inside.
    inside = local.x >= 0.0f && local.x <= 1.0f && local.y >= 0.0f && local.y <= 1.0f;
    const glm::vec2 clamped = glm::clamp(local, glm::vec2(0.0f), glm::vec2(1.0f));
    // SDL's y runs downwards and the screen's upwards, hence the flip. With a box at x 100 and 600
    // wide, window x 250 is 0.25 of the way across, or 270 on a 1080-wide screen.
    return {clamped.x * static_cast<float>(Screen::width()), (1.0f - clamped.y) * static_cast<float>(Screen::height())};
}

// Whether the point is inside is ignored here: a drag that leaves the letterbox continues along
// its edge. Callers reject outside presses themselves.
void Window::QueuePointer(int phase, int pointerId, const glm::vec2& windowPoint) {
    bool inside = false;
    const glm::vec2 p = WindowToScreen(windowPoint, inside);
    // Remembered per pointer so that ReleaseAllPointers can lift it where it was last seen.
    m_lastPositions[pointerId] = p;
    Input::QueuePointerEvent({static_cast<PointerPhase>(phase), pointerId, p});
}

// Ends every held press with an Up event. Clearing the flag and the map also makes PollEvents
// ignore late moves and releases of those presses, so no pointer goes up twice.
void Window::ReleaseAllPointers() {
    if (m_mouseDown) Input::QueuePointerEvent({PointerPhase::Up, 0, m_lastPositions[0]});
    m_mouseDown = false;
    for (const auto& [finger, id] : m_fingers) Input::QueuePointerEvent({PointerPhase::Up, id, m_lastPositions[id]});
    m_fingers.clear();
}

void Window::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            // Only a flag is raised; polling goes on and the window stays open.
            m_closeRequested = true;
            break;
        case SDL_AUDIODEVICEREMOVED:
            if (!e.adevice.iscapture) Audio::OutputRemoved(e.adevice.which);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) m_closeRequested = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) App::SetFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The real releases may go to another window once focus is lost, which would leave
                // pointers stuck down.
                ReleaseAllPointers();
                App::SetFocus(false);
            }
            break;
        case SDL_TEXTINPUT:
            if (m_typedInput) m_typedInput({TypedInput::Kind::Text, e.text.text});
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            // The game sees one press per held key, whereas Backspace and Return below also pass
            // on repeats, so holding Backspace sends it again and again. Escape and F3 act here
            // and still reach the typed-input callback.
            if (!e.key.repeat) {
                if (key == SDLK_ESCAPE) Input::QueueKeyDown(Key::Escape);
                if (key == SDLK_r) Input::QueueKeyDown(Key::R);
                if (key == SDLK_SPACE) Input::QueueKeyDown(Key::Space);
            }
            if (key == SDLK_F3 && !e.key.repeat) render::StatsOverlay::Toggle(); // the frame statistics
            if (!m_typedInput) break;
            if (key == SDLK_BACKSPACE) m_typedInput({TypedInput::Kind::Backspace, {}});
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER) m_typedInput({TypedInput::Kind::Return, {}});
            if (key == SDLK_ESCAPE) m_typedInput({TypedInput::Kind::Escape, {}});
            if (key >= SDLK_F1 && key <= SDLK_F12 && !e.key.repeat) {
                // SDL numbers F1 to F12 consecutively, so F5 gives 4 + 1 = 5.
                m_typedInput({TypedInput::Kind::Function, {}, static_cast<int>(key - SDLK_F1) + 1});
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || m_mouseDown) break;
            bool inside = false;
            // A press in the bars is dropped whole: m_mouseDown stays false, so its moves and
            // release are skipped too.
            WindowToScreen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, inside);
            if (!inside) break;
            // The mouse is pointer 0 unless a finger already holds it.
            if (std::any_of(m_fingers.begin(), m_fingers.end(), [](const auto& f) { return f.second == 0; })) break;
            m_mouseDown = true;
            QueuePointer(kDown, 0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        }
        case SDL_MOUSEMOTION:
            // Without a held button the mouse sends nothing, so hovering produces no pointer
            // events.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
            QueuePointer(kMove, 0, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
            // No inside test here: a press that began inside must end even when the button is let
            // go over the bars.
            m_mouseDown = false;
            QueuePointer(kUp, 0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_FINGERDOWN: {
            int w = 0, h = 0;
            SDL_GetWindowSize(m_window, &w, &h);
            // SDL gives finger positions as fractions of the window; scaling them to window units
            // lets fingers share the mouse's conversion.
            const glm::vec2 point(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
            bool inside = false;
            WindowToScreen(point, inside);
            if (!inside) break;
            // Takes the lowest free id, with 0 reserved while the mouse is down. If fingers hold 0
            // and 1 and the first lifts, the next finger gets 0 again.
            int id = m_mouseDown ? 1 : 0;
            while (std::any_of(m_fingers.begin(), m_fingers.end(), [&](const auto& f) { return f.second == id; })) ++id;
            m_fingers[static_cast<long long>(e.tfinger.fingerId)] = id;
            QueuePointer(kDown, id, point);
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = m_fingers.find(static_cast<long long>(e.tfinger.fingerId));
            // Unknown fingers are those that landed in the bars or were already released when
            // focus was lost.
            if (it == m_fingers.end()) break;
            int w = 0, h = 0;
            SDL_GetWindowSize(m_window, &w, &h);
            const glm::vec2 point(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
            // Copied first, because erasing the entry invalidates the iterator.
            const int id = it->second;
            if (e.type == SDL_FINGERUP) m_fingers.erase(it);
            QueuePointer(e.type == SDL_FINGERUP ? kUp : kMove, id, point);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace rt
