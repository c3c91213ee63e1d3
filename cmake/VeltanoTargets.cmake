# Helpers shared by every folder: warning flags, sanitizers, and the layering rule.

set(VELTANO_LIBRARIES "" CACHE INTERNAL "")

function(veltano_compile_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(VELTANO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(VELTANO_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(VELTANO_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(VELTANO_BUILD_FUZZ)
    # Libraries carry the coverage hooks; the fuzzer executables link libFuzzer itself.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(NOT VELTANO_SANITIZE MATCHES "^(|address|thread)$")
    message(FATAL_ERROR "VELTANO_SANITIZE must be empty, address or thread")
endif()

# veltano_library(name [UI] SOURCES ... LIBS ...)
# Every subsystem library goes through here so that the layering rule can be checked.
function(veltano_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    string(REPLACE "veltano_" "" short ${name})
    add_library(veltano::${short} ALIAS ${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    veltano_compile_options(${name})
    set(VELTANO_LIBRARIES ${VELTANO_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# Programs that read numbers must not depend on the user's locale: the readers' tests run a second
# time under de_DE.UTF-8, where the decimal separator is a comma. The test
# "decimal_comma_locale" fails when that locale is missing, and every such run needs it first.
function(veltano_decimal_comma_fixture)
    add_test(NAME decimal_comma_locale COMMAND ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/CheckDecimalCommaLocale.cmake)
    set_tests_properties(decimal_comma_locale PROPERTIES FIXTURES_SETUP decimal_comma LABELS decimal_comma)
endfunction()

# Makes a registered test a decimal-comma run.
function(veltano_decimal_comma_run test)
    set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=de_DE.UTF-8;VELTANO_EXPECT_DECIMAL_COMMA=1"
        FIXTURES_REQUIRED decimal_comma LABELS decimal_comma)
endfunction()

# A gtest suite registered with CTest.
# CONCURRENT marks a suite that exercises threads: it also runs under ThreadSanitizer
# (label "concurrent", built by the target "concurrent_tests").
# DECIMAL_COMMA marks a suite of readers of numbers: it also runs as <name>_de_DE.
set(VELTANO_CONCURRENT_TESTS "" CACHE INTERNAL "")
function(veltano_gtest name)
    cmake_parse_arguments(ARG "CONCURRENT;DECIMAL_COMMA" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/GTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
    veltano_compile_options(${name})
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
    if(ARG_CONCURRENT)
        set_tests_properties(${name} PROPERTIES LABELS concurrent)
        set(VELTANO_CONCURRENT_TESTS ${VELTANO_CONCURRENT_TESTS} ${name} CACHE INTERNAL "")
    endif()
    if(ARG_DECIMAL_COMMA)
        add_test(NAME ${name}_de_DE COMMAND ${name} --gtest_brief=1)
        veltano_decimal_comma_run(${name}_de_DE)
    endif()
endfunction()

# A QtTest suite for widgets, run headless.
function(veltano_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_compile_definitions(${name} PRIVATE VELTANO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
    veltano_compile_options(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

function(veltano_concurrent_tests_target)
    if(VELTANO_CONCURRENT_TESTS)
        add_custom_target(concurrent_tests DEPENDS ${VELTANO_CONCURRENT_TESTS})
    else()
        add_custom_target(concurrent_tests)
    endif()
endfunction()

function(_veltano_collect_links target out)
    set(seen ${${out}})
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
        if(lib MATCHES "^\\$<LINK_ONLY:(.*)>$")
            set(lib ${CMAKE_MATCH_1})
        endif()
        if(NOT lib OR lib MATCHES "NOTFOUND" OR lib IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${lib})
        if(TARGET ${lib})
            get_target_property(aliased ${lib} ALIASED_TARGET)
            if(aliased)
                list(APPEND seen ${aliased})
                set(lib ${aliased})
            endif()
            _veltano_collect_links(${lib} seen)
        endif()
    endforeach()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Layering: theory links nothing of Qt; a library without "_ui" in its name never links Qt Gui or Widgets.
function(veltano_check_dependency_rule)
    foreach(t IN LISTS VELTANO_LIBRARIES)
        set(deps "")
        _veltano_collect_links(${t} deps)
        foreach(d IN LISTS deps)
            if(t STREQUAL "veltano_theory" AND d MATCHES "Qt|veltano_(platform|core)")
                message(FATAL_ERROR "Layering: ${t} must not link ${d} (standard library only)")
            endif()
            if(NOT t MATCHES "_ui$" AND NOT t STREQUAL "veltano_screens" AND NOT t STREQUAL "veltano_fretboard"
               AND d MATCHES "Qt6::(Gui|Widgets)|_ui$")
                message(FATAL_ERROR "Layering: ${t} has no user interface and must not link ${d}")
            endif()
        endforeach()
    endforeach()
endfunction()
