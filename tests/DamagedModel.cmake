# A damaged level model: a copy of the assets in which the third level's model file is cut short.
# Start-up does not read it; the content check names it; starting that level fails with one error
# naming the file (a sandbox run ends with status 1, through the screens the game's alert shows
# over the main screen and the save keeps the level), and the first level still plays to its end.
#   -DGAME=<executable> -DASSETS=<assets dir> -DDATA=<tests/data/damaged-model> -DWORK=<scratch dir>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${ASSETS}/Resources DESTINATION ${WORK}/assets)
set(model Models/Model03.frac.bytes)
execute_process(COMMAND head -c 3000 ${ASSETS}/Resources/${model} OUTPUT_FILE ${WORK}/assets/Resources/${model} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot cut ${model} short")
endif()

# Runs the game on the damaged copy: `expected_exit`, and exactly `errors` error lines, each naming
# the damaged file.
function(run_game name expected_exit errors)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env WRECKONING_ASSETS=${WORK}/assets ${GAME} --seed 1 --data-dir ${WORK}/data ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  set(all "${out}${err}")
  message("${name}:\n${all}")
  if(NOT status EQUAL expected_exit)
    message(FATAL_ERROR "${name}: exit status ${status}, expected ${expected_exit}")
  endif()
  string(REGEX MATCHALL "error: [^\n]*" lines "${all}")
  list(LENGTH lines count)
  if(NOT count EQUAL errors)
    message(FATAL_ERROR "${name}: ${count} error lines, expected ${errors}")
  endif()
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "Model03.frac.bytes: truncated")
      message(FATAL_ERROR "${name}: an error line does not name the damaged file: ${line}")
    endif()
  endforeach()
  set(run_output "${all}" PARENT_SCOPE)
endfunction()

run_game("the content check" 1 1 --check)
if(NOT run_output MATCHES "check: 1 of 60 levels cannot be loaded")
  message(FATAL_ERROR "the content check does not count the one bad level")
endif()
run_game("the damaged level in the sandbox" 1 1 --headless --sandbox 2 --frames 600)
run_game("the first level in the sandbox" 0 0 --headless --sandbox 0 --bot 1)
if(NOT run_output MATCHES "result=cleared")
  message(FATAL_ERROR "the first level did not play to its end")
endif()
run_game("the damaged level through the screens" 0 1 --headless --scenario ${DATA}/start-through-screens.scn)
run_game("the game started again" 0 0 --headless --scenario ${DATA}/save-after-restart.scn)
