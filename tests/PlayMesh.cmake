# --play-mesh end to end: an OBJ file's model is cut at the first start, plays and breaks under fire
# (tests/mesh/play-mesh-breaks.scn); the second start in the same data directory finds it cached;
# a file the game cannot use ends the start with status 2 and the fault, as the tool words it.
# -DGAME=wreckoning -DMESH=gateway.obj -DBAD_MESH=a bad OBJ -DSCENARIO=the .scn -DWORK=scratch folder
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_game label)
  execute_process(COMMAND ${GAME} --headless --seed 1 --verbose --data-dir ${WORK}/data ${ARGN}
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc ${rc} PARENT_SCOPE)
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()

run_game(first --play-mesh ${MESH} --scenario ${SCENARIO})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the first start should play the scenario through (exit ${rc}):\n${out}")
endif()
if(NOT out MATCHES "\\[PlayMesh\\] [^\n]*gateway.obj: 500 pieces, cut and kept in the cache")
  message(FATAL_ERROR "the first start should cut the model:\n${out}")
endif()

run_game(second --play-mesh ${MESH} --scenario ${SCENARIO})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the second start should play the scenario through (exit ${rc}):\n${out}")
endif()
if(NOT out MATCHES "\\[PlayMesh\\] [^\n]*gateway.obj: 500 pieces, found in the cache")
  message(FATAL_ERROR "the second start should find the model in the cache:\n${out}")
endif()

run_game(bad --play-mesh ${BAD_MESH} --frames 5)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "a file the game cannot use should exit 2, got ${rc}:\n${out}")
endif()
execute_process(COMMAND ${TOOL} --mesh ${BAD_MESH} --out ${WORK}/tool RESULT_VARIABLE tool_rc ERROR_VARIABLE tool_err)
string(REGEX REPLACE "^prefracture: " "" tool_fault "${tool_err}")
string(STRIP "${tool_fault}" tool_fault)
string(FIND "${out}" "wreckoning: ${tool_fault}\n" at)
if(tool_rc EQUAL 0 OR tool_fault STREQUAL "" OR at EQUAL -1)
  message(FATAL_ERROR "the game and the tool should give the same fault; tool (exit ${tool_rc}):\n${tool_err}\ngame:\n${out}")
endif()
if(EXISTS ${WORK}/tool)
  file(GLOB written ${WORK}/tool/*)
  if(written)
    message(FATAL_ERROR "the tool left files for a bad OBJ: ${written}")
  endif()
endif()
