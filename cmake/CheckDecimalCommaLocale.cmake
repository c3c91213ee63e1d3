# Fails unless the decimal-comma locale that the *_de_DE test runs use is installed, so that those
# runs can never pass vacuously under "C".
execute_process(COMMAND locale -a OUTPUT_VARIABLE locales RESULT_VARIABLE rc)
string(TOLOWER "${locales}" locales)
if(NOT rc EQUAL 0 OR NOT locales MATCHES "(^|\n)de_de\\.utf-?8(\n|$)")
    message(FATAL_ERROR "de_DE.UTF-8 is not installed; scripts/install-deps.sh generates it")
endif()
