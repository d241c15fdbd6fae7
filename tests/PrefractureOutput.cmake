# The prefracture tool writes a model for a sound structure file and nothing at all for a bad one,
# whose one-line fault names the file, the line and the solids.
# -DTOOL=prefracture -DDATA=tests/data/structures -DWORK=scratch folder
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${TOOL} --structure ${DATA}/beam-through-pier.json --out ${WORK}
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "a bad structure file should exit 1, got ${rc}: ${err}")
endif()
set(expected "prefracture: ${DATA}/beam-through-pier.json:7: solid 0 (left pier) and solid 2 (beam) overlap by 0.060000 m³\n")
if(NOT err STREQUAL expected)
  message(FATAL_ERROR "expected\n  ${expected}got\n  ${err}")
endif()
file(GLOB written ${WORK}/*)
if(written)
  message(FATAL_ERROR "a bad structure file left files behind: ${written}")
endif()

execute_process(COMMAND ${TOOL} --structure ${DATA}/two-piers.json --out ${WORK}
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/two-piers.frac.bytes)
  message(FATAL_ERROR "a sound structure file should make two-piers.frac.bytes (exit ${rc}): ${err}")
endif()
file(GLOB written ${WORK}/*)
list(LENGTH written count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected only the model, found ${written}")
endif()
if(NOT out MATCHES "two-piers +Two piers +24 ")
  message(FATAL_ERROR "expected 24 pieces in the report, got ${out}")
endif()
