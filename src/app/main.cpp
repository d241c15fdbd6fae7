// wreckoning: the game's entry point.
#include "app/launch/Launcher.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the runtime's thread-local address interceptor can misread a thread-local block
// of a library loaded at run time (the GL driver) as an old glibc layout, depending only on where
// the heap put it, and the leak check at exit then crashes reporting nothing. Options given in
// ASAN_OPTIONS still apply on top of this.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

#if defined(__EMSCRIPTEN__)
#include "rt/app/StateReport.h"
#include "rt/core/App.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

extern "C" void wreckoning_web_exit(int status);

// The state line of the running game as JSON, for the page's test harness (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* wreckoning_state() {
    static std::string text;
    text = rt::StateReport::Build().dump();
    return text.c_str();
}

// Ends the running game at its next frame with `status`, as a quit from the game would (the page's
// measurements end a played run this way; what the run measured is printed as it ends).
extern "C" EMSCRIPTEN_KEEPALIVE void wreckoning_quit(int status) { rt::App::RequestQuit(status); }

// In the browser a run that ends (a scenario, a refused option) tells the page its status; a played
// game never returns from Main.
int main(int argc, char** argv) {
    const int status = app::Launcher::Main(argc, argv);
    wreckoning_web_exit(status);
    return status;
}
#else
int main(int argc, char** argv) { return app::Launcher::Main(argc, argv); }
#endif
