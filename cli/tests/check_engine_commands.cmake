# The engine commands on the shipped tables: the best ukulele C chord, Chord Detective naming an
# inversion in another key, scales, keys, and clear errors for bad input.
cmake_policy(SET CMP0057 NEW)
file(REMOVE_RECURSE ${HOME_DIR})
set(ENV{VELTANO_HOME} ${HOME_DIR})

function(run_cli out)
    execute_process(COMMAND ${CLI} ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "veltano-cli ${ARGN} failed (${rc}): ${err}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
    if(NOT "${actual}" STREQUAL "${expected}")
        message(FATAL_ERROR "${what}: got \"${actual}\", expected \"${expected}\"")
    endif()
endfunction()

function(compact out json)
    string(REGEX REPLACE "[ \n\t]" "" json "${json}")
    set(${out} "${json}" PARENT_SCOPE)
endfunction()

# The standard C shape 0003 comes first, fingered with the index finger and without a slash.
run_cli(out chords C Major --json)
string(JSON frets GET "${out}" voicings 0 frets)
compact(frets "${frets}")
expect_equal("first C voicing" "${frets}" "[0,0,0,3]")
string(JSON fingers GET "${out}" voicings 0 fingers)
compact(fingers "${fingers}")
expect_equal("its fingers" "${fingers}" "[0,0,0,1]")
string(JSON label GET "${out}" voicings 0 name)
expect_equal("its label" "${label}" "")
string(JSON strings GET "${out}" strings)
compact(strings "${strings}")
expect_equal("ukulele strings" "${strings}" "[67,60,64,69]")

# A written chord name stands for root and type.
run_cli(out chords Bbmaj7 --json)
string(JSON root GET "${out}" root)
string(JSON type GET "${out}" type)
expect_equal("root of Bbmaj7" "${root}" "B♭")
expect_equal("type of Bbmaj7" "${type}" "Major 7th")

# An F barre on the guitar: one barre with the index finger across all six strings.
run_cli(out chords F Major --instrument "Electric Guitar" --json)
string(JSON frets GET "${out}" voicings 0 frets)
compact(frets "${frets}")
expect_equal("first F voicing" "${frets}" "[1,3,3,2,1,1]")
string(JSON barre GET "${out}" voicings 0 barres 0)
compact(barre "${barre}")
expect_equal("its barre" "${barre}" "{\"finger\":1,\"first\":0,\"fret\":1,\"last\":5}")

# E G C is C with E in the bass, also in the key of G.
run_cli(out name E4 G4 C5 --key G --json)
string(JSON key GET "${out}" records 0 Key)
string(JSON modifier GET "${out}" records 0 Modifier)
expect_equal("inversion key" "${key}" "C/E ")
expect_equal("inversion type" "${modifier}" "Major")
run_cli(out name 60 64 67)
string(FIND "${out}" "C Major" at)
if(at LESS 0)
    message(FATAL_ERROR "C4 E4 G4 not named C Major: ${out}")
endif()

run_cli(out scale A "Minor Pentatonic" --instrument "Electric Guitar" --json)
string(JSON positions LENGTH "${out}" positions)
if(positions LESS 5)
    message(FATAL_ERROR "only ${positions} positions of A minor pentatonic")
endif()
string(JSON roots GET "${out}" allNotes strings 1 roots)
compact(roots "${roots}")
expect_equal("roots on the A string" "${roots}" "[0,12]")

run_cli(out key G Major --next D --json)
string(JSON fifth GET "${out}" chords 4 chord)
expect_equal("fifth degree of G" "${fifth}" "D ")
string(JSON follow GET "${out}" next chords 0)
expect_equal("first chord after D" "${follow}" "G Major")

foreach(bad "chords;Hm7" "chords;H;Major" "chords;C;Nonsense" "chords;C;Major;--capo;40" "chords;C;Major;--instrument;Kazoo"
            "name;200" "name" "scale;C;Major;--mode;9" "key;X;Major" "name;C4;E4;--root;D")
    execute_process(COMMAND ${CLI} ${bad} OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 2 OR err STREQUAL "")
        message(FATAL_ERROR "veltano-cli ${bad}: expected a clear error, got ${rc}: ${err}")
    endif()
endforeach()
