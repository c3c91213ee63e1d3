# `veltano-cli metronome` writes a click track of the length asked and reports its beats, and
# refuses a tempo, note value or pattern the metronome cannot play.
file(REMOVE_RECURSE ${HOME_DIR})
set(ENV{VELTANO_HOME} ${HOME_DIR})
set(wav ${HOME_DIR}/clicks.wav)
execute_process(COMMAND ${CLI} metronome --bpm 320 --note-value 16 --pattern 0,2,3,1 --seconds 1.5
                        -o ${wav} --json
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "veltano-cli metronome failed: ${rc} ${err}")
endif()
string(JSON frames GET "${out}" frames)
string(JSON beats GET "${out}" beats)
string(JSON interval GET "${out}" intervalSeconds)
string(JSON pattern GET "${out}" pattern)
string(REGEX REPLACE "[][ \n\t]" "" pattern "${pattern}")
# 1.5 s of 46.875 ms beats: 32 are due before the end, the 33rd within a frame of it.
if(NOT frames EQUAL 66150 OR beats LESS 32 OR beats GREATER 33 OR NOT pattern STREQUAL "0,2,3,1"
   OR NOT interval STREQUAL "0.046875")
    message(FATAL_ERROR "unexpected click track: ${out}")
endif()
file(SIZE ${wav} size)
math(EXPR expected "44 + 66150 * 4")
if(NOT size EQUAL expected)
    message(FATAL_ERROR "${wav} has ${size} bytes, not ${expected}")
endif()
foreach(bad "--bpm;400" "--bpm;19" "--note-value;3" "--pattern;0,1,4" "--beats;3;--pattern;0,1"
            "--beats;17" "--seconds;0")
    execute_process(COMMAND ${CLI} metronome ${bad} -o ${wav} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 2)
        message(FATAL_ERROR "metronome ${bad} was not refused: ${rc}")
    endif()
endforeach()
