# Every library comes from Debian's packages (scripts/install-deps.sh installs them). The browser
# build takes them from Debian's source packages built by scripts/web.sh (cmake/WebDependencies.cmake).
if(EMSCRIPTEN)
  include(cmake/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(pugixml REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(Threads REQUIRED)
# HTTP requests (rt/device/WebRequest).
find_package(CURL REQUIRED)
pkg_check_modules(GLM REQUIRED IMPORTED_TARGET glm)
# Bullet in single precision (bullet.pc; Debian also ships bullet-float64).
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# Window, GL loader and the stb image/font code (Debian builds stb into libstb).
find_package(SDL2 REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
if(WRECKONING_TESTS)
  find_package(GTest REQUIRED)
endif()
if(WRECKONING_BENCH)
  find_package(benchmark REQUIRED)
endif()
