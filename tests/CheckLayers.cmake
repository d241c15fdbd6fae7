# Fails when a file under SRC includes a header of a layer above its own. The layers, from the
# bottom: rt, kits, M, game, app; a file may include its own layer and the ones below it.
#   cmake -DSRC=<folder holding rt/ kits/ M/ game/ app/> -P CheckLayers.cmake
if(NOT SRC)
  message(FATAL_ERROR "CheckLayers.cmake needs -DSRC=<source folder>")
endif()

get_filename_component(SRC "${SRC}" ABSOLUTE)
set(LAYERS rt kits M game app)

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.hpp" "${SRC}/*.cpp" "${SRC}/*.inl")
list(SORT files)
set(faults 0)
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

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) point up the layers (rt -> kits -> M -> game -> app)")
endif()
list(LENGTH files count)
message("layers: ${count} files, every include points down or within its layer")
