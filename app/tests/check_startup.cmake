# Runs the application with no display: every case must be answered on the terminal, never by
# the window system aborting the program.
function(run expected_rc out_regex err_regex)
    execute_process(COMMAND ${APP} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                    TIMEOUT 60)
    if(NOT rc STREQUAL "${expected_rc}")
        message(FATAL_ERROR "veltano ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}\n${err}")
    endif()
    if(NOT out MATCHES "${out_regex}")
        message(FATAL_ERROR "veltano ${ARGN}: output does not match ${out_regex}:\n${out}")
    endif()
    if(NOT err MATCHES "${err_regex}")
        message(FATAL_ERROR "veltano ${ARGN}: errors do not match ${err_regex}:\n${err}")
    endif()
endfunction()

run(0 "Usage: veltano.*--reset-settings.*--fretboard-demo <INSTRUMENT>" "^$" --help)
run(0 "-platform <value>" "^$" --help-all)
run(0 "^Veltano ${VERSION}\n$" "^$" --version)
run(2 "^$" "no instrument named \"Kazoo\".*\n  Baritone Ukulele\n.*\n  Ukulele\n" --fretboard-demo Kazoo)
run(1 "^$" "Missing value after '--fretboard-demo'" --fretboard-demo)
run(1 "^$" "Unknown option 'bogus'" --bogus)
run(1 "^$" "unexpected argument \"song.mid\"" song.mid)
