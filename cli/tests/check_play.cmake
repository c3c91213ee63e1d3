# A normal run of play: the notes sound on the default audio device (here ALSA's null device, so
# the run needs no sound card) and the output is the answer alone, without the engine's notes on
# the device it opened.
file(REMOVE_RECURSE ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
set(ENV{VELTANO_HOME} ${HOME_DIR})
file(WRITE ${HOME_DIR}/asound.conf "pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
set(ENV{ALSA_CONFIG_PATH} ${HOME_DIR}/asound.conf)
unset(ENV{QT_LOGGING_RULES})

execute_process(COMMAND ${CLI} play C4 E4 G4 --seconds 0.2
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "play failed (${rc}): ${out}${err}")
endif()
if(NOT out MATCHES "^played Ukulele on ")
    message(FATAL_ERROR "play said: ${out}")
endif()
if(NOT err STREQUAL "")
    message(FATAL_ERROR "play wrote besides its answer: ${err}")
endif()
