#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every
# test through CTest, and ends with a line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh || { echo "0 passed, 1 failed"; exit 1; }

export QT_QPA_PLATFORM=offscreen
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so that every clone and worktree shares one compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
passed=0
failed=0

run_suite() {  # preset, ctest label regex (optional)
    local preset=$1
    shift
    if ! cmake --preset "$preset" >"build-$preset.configure.log" 2>&1; then
        cat "build-$preset.configure.log"
        echo "configure failed for $preset"
        failed=$((failed + 1)); status=1; return
    fi
    if ! cmake --build --preset "$preset" ${BUILD_TARGET:+--target "$BUILD_TARGET"}; then
        echo "build failed for $preset"
        failed=$((failed + 1)); status=1; return
    fi
    local log
    log=$(mktemp)
    (cd "$BUILD_DIR" && ctest --output-on-failure -j2 "$@") 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    # "100% tests passed, 0 tests failed out of 12"
    local line f
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n1)
    if [ -n "$line" ]; then
        f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
        local total
        total=$(echo "$line" | sed -E 's/.* tests failed out of ([0-9]+).*/\1/')
        passed=$((passed + total - f))
        failed=$((failed + f))
    elif [ "$rc" -ne 0 ]; then
        failed=$((failed + 1))
    fi
    [ "$rc" -eq 0 ] || status=1
    rm -f "$log"
}

# ---- Sound: a user-mode PulseAudio with a null sink and a pipe source, for the tests that play
# through a device and capture from one ----
PULSE_DIR=""
PULSE_PID=""
start_test_pulse() {
    PULSE_DIR=$(mktemp -d)
    mkdir -p "$PULSE_DIR/xdg" "$PULSE_DIR/home"
    chmod 700 "$PULSE_DIR/xdg"
    if XDG_RUNTIME_DIR="$PULSE_DIR/xdg" HOME="$PULSE_DIR/home" pulseaudio -n --daemonize=yes \
        --exit-idle-time=-1 --load="module-native-protocol-unix auth-anonymous=1" \
        --load="module-null-sink sink_name=testsink rate=44100 channels=2" \
        --load="module-pipe-source source_name=testsource file=$PULSE_DIR/source.fifo format=s16le rate=44100 channels=1" \
        >"$PULSE_DIR/log" 2>&1 &&
        [ -s "$PULSE_DIR/xdg/pulse/pid" ]; then
        PULSE_PID=$(cat "$PULSE_DIR/xdg/pulse/pid")
        export XDG_RUNTIME_DIR="$PULSE_DIR/xdg" VELTANO_TEST_PULSE=1
        # The tuner's end-to-end test writes a plucked string into this source's FIFO.
        export VELTANO_TEST_PIPE_SOURCE="$PULSE_DIR/source.fifo" VELTANO_TEST_PIPE_SOURCE_NAME=testsource
    else
        echo "test PulseAudio server did not start; the device test will be skipped"
        cat "$PULSE_DIR/log"
    fi
}
stop_test_pulse() {
    if [ -n "$PULSE_PID" ]; then
        kill "$PULSE_PID" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$PULSE_PID" 2>/dev/null || break; sleep 0.1; done
        PULSE_PID=""
    fi
    unset XDG_RUNTIME_DIR VELTANO_TEST_PULSE VELTANO_TEST_PIPE_SOURCE VELTANO_TEST_PIPE_SOURCE_NAME
    if [ -n "$PULSE_DIR" ]; then
        rm -rf "$PULSE_DIR"
    fi
    PULSE_DIR=""
}
trap stop_test_pulse EXIT
# ---- end of sound set-up ----

# The tree stays as clang-format writes it.
format_log=$(mktemp)
if git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror >"$format_log" 2>&1; then
    echo "format: every source file is as clang-format writes it"
    passed=$((passed + 1))
else
    head -n 60 "$format_log"
    echo "format: the files above differ from clang-format (run clang-format -i on them)"
    failed=$((failed + 1)); status=1
fi
rm -f "$format_log"

# The theory engine alone, without Qt, proves it needs nothing but the standard library.
BUILD_DIR=build-theory run_suite theory-only
# Everything, under AddressSanitizer and UndefinedBehaviorSanitizer.
start_test_pulse
BUILD_DIR=build-asan run_suite asan
stop_test_pulse
# The suites that exercise threads, under ThreadSanitizer. OpenMP's threads inside FluidSynth's
# SoundFont loading are not instrumented and are left out (cmake/tsan.supp).
export TSAN_OPTIONS="suppressions=$PWD/cmake/tsan.supp"
if [ "${VELTANO_SKIP_TSAN:-0}" != "1" ]; then
    BUILD_DIR=build-tsan BUILD_TARGET=concurrent_tests run_suite tsan -L concurrent
fi

echo "$passed passed, $failed failed"
exit $status
