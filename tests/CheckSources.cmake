# Fails when a file under SRC
#   - includes a header of a layer above its own (the layers, from the bottom: rt, kits, M, game,
#     app; a file may include its own layer and the ones below it), or
#   - uses the standard assert, which release builds compile out: checks that must hold are
#     WRK_ASSERT(condition, "sentence") from rt/core/Assert.h, on in every build.
#   cmake -DSRC=<folder holding rt/ kits/ M/ game/ app/> -P CheckSources.cmake
if(NOT SRC)
  message(FATAL_ERROR "CheckSources.cmake needs -DSRC=<source folder>")
endif()

get_filename_component(SRC "${SRC}" ABSOLUTE)
set(LAYERS rt kits M game app)

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.hpp" "${SRC}/*.cpp" "${SRC}/*.inl")
list(SORT files)
set(faults 0)
set(asserts 0)
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" own "${file}")
  list(FIND LAYERS "${own}" ownRank)
  if(ownRank EQUAL -1)
    continue() # not inside a layer folder
  endif()
  file(STRINGS "${SRC}/${file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "(^|[^_A-Za-z0-9])assert[ \t]*\\(" OR line MATCHES "#[ \t]*include[ \t]*<(cassert|assert\\.h)>")
      message("${file}:${number}: a standard assert, compiled out of release builds: use WRK_ASSERT(condition, \"sentence\") from rt/core/Assert.h: ${line}")
      math(EXPR asserts "${asserts} + 1")
    endif()
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^/\">]+)/[^\">]*[\">]")
      continue()
    endif()
    list(FIND LAYERS "${CMAKE_MATCH_1}" rank)
    if(rank GREATER ownRank)
      message("${file}:${number}: the ${own} layer includes ${CMAKE_MATCH_1}, a layer above it: ${line}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0 OR asserts GREATER 0)
  message("${faults} include(s) point up the layers (rt -> kits -> M -> game -> app)")
  message("${asserts} standard assert(s)")
  message(FATAL_ERROR "the sources above break the layer or assertion rules")
endif()
list(LENGTH files count)
message("sources: ${count} files, every include points down or within its layer, no standard assert")
