# Damaged sound files: a copy of the assets in which the crumble is cut short, the shell casing's
# sound is not a WAVE file and the pistol shot lost its samples. The first level still plays to
# its end with the starting pistol (its models, the gun and its shells load, each damaged sound is
# silent), and each file is named by exactly one error line however often it is played.
#   -DGAME=<executable> -DASSETS=<assets dir> -DWORK=<scratch dir>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${ASSETS}/Resources DESTINATION ${WORK}/assets)
set(sounds ${WORK}/assets/Resources/Sounds)
file(WRITE ${sounds}/Gun/shell_drop.wav "not a sound")
# The first bytes only: a whole header, a data chunk that runs past the end.
foreach(cut "World/break_crumble|700" "Gun/pistol_fire|44")
  string(REPLACE "|" ";" cut "${cut}")
  list(GET cut 0 name)
  list(GET cut 1 bytes)
  execute_process(COMMAND head -c ${bytes} ${ASSETS}/Resources/Sounds/${name}.wav
                  OUTPUT_FILE ${sounds}/${name}.wav RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot cut ${name}.wav short")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env WRECKONING_ASSETS=${WORK}/assets
          ${GAME} --headless --seed 1 --data-dir ${WORK}/data --sandbox 0 --bot 1
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(all "${out}${err}")
message("${all}")
if(NOT status EQUAL 0 OR NOT all MATCHES "result=cleared")
  message(FATAL_ERROR "the level did not play to its end with damaged sounds (status ${status})")
endif()
foreach(name World/break_crumble Gun/shell_drop Gun/pistol_fire)
  string(REGEX MATCHALL "error: [^\n]*${name}.wav" lines "${all}")
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${name}.wav is named by ${count} error lines, expected one")
  endif()
endforeach()
string(REGEX MATCHALL "(error|warning): " faults "${all}")
list(LENGTH faults count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "${count} error and warning lines, expected the three damaged files only")
endif()
