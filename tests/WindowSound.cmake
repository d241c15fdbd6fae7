# Sound in a real window: the first level with three shots is played twice on a virtual X display
# with SDL's disk audio driver recording the output, once as a new player (sound on) and once after
# the options popup switched the sound off (a headless run, same save). The first recording must
# hold sound, the second only silence.
#   -DGAME=<executable> -DXVFB_RUN=<xvfb-run> -DSCENARIOS=<tests/window-sound> -DWORK=<scratch dir>
if(NOT XVFB_RUN)
  message(FATAL_ERROR "needs xvfb-run to open a window (scripts/install-deps.sh installs xvfb)")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Plays the three shots in a window with the save in WORK/<name>, recording into WORK/<name>.raw;
# sets <name>_played to the sounds the game played and <name>_hex to the recording's bytes in hex.
function(play_three_shots name)
  execute_process(
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1000x1400x24"
            ${CMAKE_COMMAND} -E env --unset=SDL_VIDEODRIVER SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=${WORK}/${name}.raw
            ${GAME} --seed 1 --data-dir ${WORK}/${name} --sandbox 0 --scenario ${SCENARIOS}/three-shots.scn
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  message("${name}: ${out}${err}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: the window run ended with status ${status}")
  endif()
  if(NOT EXISTS ${WORK}/${name}.raw)
    message(FATAL_ERROR "${name}: nothing was recorded: the run did not open the audio output")
  endif()
  file(SIZE ${WORK}/${name}.raw size)
  # 48 kHz stereo 32-bit float: at least a second of the run.
  if(size LESS 384000)
    message(FATAL_ERROR "${name}: ${size} bytes recorded, less than a second of output")
  endif()
  string(REGEX MATCH "^[0-9]+" played "${out}")
  file(READ ${WORK}/${name}.raw hex HEX)
  set(${name}_played ${played} PARENT_SCOPE)
  set(${name}_hex "${hex}" PARENT_SCOPE)
endfunction()

play_three_shots(on)
if(NOT on_played GREATER_EQUAL 3)
  message(FATAL_ERROR "sound on: the game played ${on_played} sounds, expected the three shots and more")
endif()
string(REPLACE "0" "" heard "${on_hex}")
string(LENGTH "${heard}" heard_digits)
if(heard_digits LESS 1000)
  message(FATAL_ERROR "sound on: the recording is silence (${heard_digits} non-zero hex digits)")
endif()
message("sound on: ${on_played} sounds played, ${heard_digits} non-zero hex digits recorded")

execute_process(
  COMMAND ${GAME} --headless --seed 1 --data-dir ${WORK}/off --scenario ${SCENARIOS}/sound-off.scn
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "switching the sound off failed (${status}): ${out}${err}")
endif()
play_three_shots(off)
if(NOT off_played EQUAL 0)
  message(FATAL_ERROR "sound off: the game played ${off_played} sounds")
endif()
if(off_hex MATCHES "[1-9a-f]")
  message(FATAL_ERROR "sound off: the recording holds sound")
endif()
message("sound off: 0 sounds played, the recording is silence")
