# Installs the build to a fresh prefix and runs the installed game headless for a few frames from
# another working directory: it must find its assets under PREFIX/share/wreckoning (not the source
# tree it was built from), and the desktop entry and icon must be in place.
#   -DBUILD=<build dir> -DWORK=<scratch dir>
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
file(MAKE_DIRECTORY ${WORK}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()
foreach(file bin/wreckoning share/wreckoning/Resources share/applications/wreckoning.desktop
             share/icons/hicolor/256x256/apps/wreckoning.png)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()
file(STRINGS ${prefix}/share/applications/wreckoning.desktop exec_line REGEX "^Exec=")
if(NOT exec_line STREQUAL "Exec=wreckoning")
  message(FATAL_ERROR "the desktop entry starts '${exec_line}', expected Exec=wreckoning")
endif()

# The installed game, started from elsewhere, with no hint where its assets are.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=WRECKONING_ASSETS
          ${prefix}/bin/wreckoning --headless --frames 120 --verbose --data-dir ${WORK}/data
  WORKING_DIRECTORY ${WORK}/elsewhere
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed game ended with ${status}:\n${out}${err}")
endif()
string(FIND "${out}${err}" "[Paths] assets from ${prefix}/share/wreckoning" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the installed game did not read its installed assets:\n${out}${err}")
endif()
string(REGEX MATCH "(^|\n)error: [^\n]*" error_found "${out}${err}")
if(error_found)
  message(FATAL_ERROR "the installed game logged an error:\n${out}${err}")
endif()
message("installed to ${prefix}; the game ran from ${WORK}/elsewhere on ${prefix}/share/wreckoning")
