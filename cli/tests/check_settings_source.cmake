# Which settings a command reads. The engine commands answer from their command line alone: with
# stored settings that would change their answer (low G, the advanced switch, inversions, a key in
# flats) they print what they print in an empty home, and they leave the stored settings as they
# were. `tables` and `pitch` read the stored settings: the low G tunes the ukulele's first string
# an octave down, and the reference A is the stored one.
cmake_policy(SET CMP0057 NEW)
file(REMOVE_RECURSE ${HOME_DIR})
set(fresh ${HOME_DIR}/fresh)
set(stored ${HOME_DIR}/stored)
file(MAKE_DIRECTORY ${fresh} ${stored})
file(WRITE ${stored}/Veltano.ini "[General]\nlowGMode=true\nadvancedSwitch=true\nshowInversions=true\n"
                                 "rootlessVoicings=true\nkey=E♭\nscale=Minor\nreferenceFrequency=432\n")
file(READ ${stored}/Veltano.ini before)

function(run_in home out)
    set(ENV{VELTANO_HOME} ${home})
    execute_process(COMMAND ${CLI} ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "veltano-cli ${ARGN} failed (${rc}): ${err}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(line "chords;C;Major;--json" "chords;F;Minor;--instrument;Banjo"
             "name;E4;G4;C5;Bb5" "scale;D;Dorian;--json" "key;F;Minor;--next;Bb"
             "midi;${SOURCE_DIR}/resources/Improviser/Blues in A.fli")
    run_in(${fresh} expected ${line})
    run_in(${stored} got ${line})
    if(NOT got STREQUAL expected)
        message(FATAL_ERROR "veltano-cli ${line} read the stored settings:\n${got}\nnot\n${expected}")
    endif()
endforeach()
file(READ ${stored}/Veltano.ini after)
if(NOT after STREQUAL before)
    message(FATAL_ERROR "the engine commands changed the stored settings:\n${after}")
endif()

foreach(home fresh stored)
    run_in(${${home}} out tables --json)
    string(JSON count LENGTH "${out}" instruments)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON name GET "${out}" instruments ${i} name)
        if(name STREQUAL "Ukulele")
            string(JSON tuning GET "${out}" instruments ${i} tuning)
            string(JSON first GET "${out}" instruments ${i} stringNames 0)
            set(${home}_ukulele "${tuning} ${first}")
        endif()
    endforeach()
endforeach()
if(NOT fresh_ukulele STREQUAL "gCEA G4" OR NOT stored_ukulele STREQUAL "GCEA G3")
    message(FATAL_ERROR "ukulele tuning ${fresh_ukulele} fresh, ${stored_ukulele} with low G stored")
endif()

run_in(${fresh} out render A4 --seconds 0.5 -o ${HOME_DIR}/a4.wav)
foreach(home fresh stored)
    run_in(${${home}} out pitch ${HOME_DIR}/a4.wav --json)
    string(JSON ${home}_reference GET "${out}" referenceFrequency)
endforeach()
if(NOT fresh_reference EQUAL 440 OR NOT stored_reference EQUAL 432)
    message(FATAL_ERROR "reference A ${fresh_reference} Hz fresh, ${stored_reference} Hz stored")
endif()
