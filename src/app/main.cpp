// wreckoning: the game's entry point.
#include "app/Launcher.h"

int main(int argc, char** argv) { return app::Launcher::Main(argc, argv); }
