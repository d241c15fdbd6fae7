# Runs one scenario file headless with a fresh data directory and checks the exit status and output
# named in the file's header comments (see tests/CMakeLists.txt).
file(STRINGS ${SCENARIO} header_lines LIMIT_COUNT 20)
set(expected_exit 0)
set(expected_outputs "")
set(extra_args "")
foreach(line IN LISTS header_lines)
  if(line MATCHES "^# expect-exit: *([0-9]+)")
    set(expected_exit ${CMAKE_MATCH_1})
  elseif(line MATCHES "^# expect-output: *(.+)$")
    list(APPEND expected_outputs "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# args: *(.+)$")
    separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_1}")
    list(APPEND extra_args ${more})
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${GAME} --headless --seed 1 --data-dir ${WORK} ${extra_args} --scenario ${SCENARIO}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 280)
message("${out}${err}")
if(NOT "${status}" STREQUAL "${expected_exit}")
  message(FATAL_ERROR "${SCENARIO}: exit status ${status}, expected ${expected_exit}")
endif()
foreach(text IN LISTS expected_outputs)
  string(FIND "${out}${err}" "${text}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${SCENARIO}: output lacks \"${text}\"")
  endif()
endforeach()
