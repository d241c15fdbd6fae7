# The browser build's libraries: Debian's source packages built with the emscripten toolchain by
# scripts/web.sh, one prefix per package. Each becomes the same target name the desktop build links,
# so the layers' CMakeLists read the same in both builds.
foreach(dep HEADERS SDL2 BULLET SQLITE3 PUGIXML OPENSSL)
  if(NOT WRECKONING_WEB_${dep} OR NOT EXISTS "${WRECKONING_WEB_${dep}}")
    message(FATAL_ERROR "WRECKONING_WEB_${dep} must name a built library folder (scripts/web.sh sets it)")
  endif()
endforeach()

# wreckoning_web_library(target include-dir library...): an imported target over prebuilt archives.
function(wreckoning_web_library target include)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${include}")
  set(libs)
  foreach(lib ${ARGN})
    list(APPEND libs "${lib}")
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

wreckoning_web_library(nlohmann_json::nlohmann_json "${WRECKONING_WEB_HEADERS}")
wreckoning_web_library(PkgConfig::GLM "${WRECKONING_WEB_HEADERS}")
wreckoning_web_library(PkgConfig::STB "${WRECKONING_WEB_HEADERS}/stb")
# The GL entry points come straight from the browser's WebGL 2 (rt/render/GlApi.h).
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
wreckoning_web_library(SDL2::SDL2 "${WRECKONING_WEB_SDL2}/include/SDL2" "${WRECKONING_WEB_SDL2}/lib/libSDL2.a")
wreckoning_web_library(PkgConfig::BULLET "${WRECKONING_WEB_BULLET}/include/bullet"
  "${WRECKONING_WEB_BULLET}/lib/libBulletSoftBody.a" "${WRECKONING_WEB_BULLET}/lib/libBulletDynamics.a"
  "${WRECKONING_WEB_BULLET}/lib/libBulletCollision.a" "${WRECKONING_WEB_BULLET}/lib/libLinearMath.a")
wreckoning_web_library(SQLite::SQLite3 "${WRECKONING_WEB_SQLITE3}/include" "${WRECKONING_WEB_SQLITE3}/lib/libsqlite3.a")
wreckoning_web_library(pugixml::pugixml "${WRECKONING_WEB_PUGIXML}/include" "${WRECKONING_WEB_PUGIXML}/lib/libpugixml.a")
wreckoning_web_library(OpenSSL::Crypto "${WRECKONING_WEB_OPENSSL}/include" "${WRECKONING_WEB_OPENSSL}/lib/libcrypto.a")
# Requests go through the browser's fetch (rt/device/WebRequestBrowser.cpp).
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)

# The game reports bad content and a bad save with exceptions, which it catches: keep them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# A coroutine that resumes another one hands over by a tail call (symmetric transfer).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)

# What the older C++ library lacks (rt/core/StdCompat.h), ahead of every source of the game.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_SOURCE_DIR}/src/rt/core/StdCompat.h>")
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/src/rt/core/stdcompat")

# Layers link whole (cmake/Warnings.cmake: wreckoning_link_layers); wasm-ld takes the usual flags.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
