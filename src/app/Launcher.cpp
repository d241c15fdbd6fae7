#include "app/Launcher.h"

#include <cstdio>

namespace app {

int Launcher::Main(int, char**) {
    std::puts("wreckoning");
    return 0;
}

} // namespace app
