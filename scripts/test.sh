#!/usr/bin/env bash
# Every test: the checks on the built Quarvine.dll (with its size against the
# budget) and on the installers makensis compiles; the module on the Linux
# stand-in, and the same installer runs on the real DLL under Wine (in an
# emulated guest where the runner's kernel refuses 32-bit programs); then
# 32-bit under qemu-i386, under AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of each fuzzer.
# A stage that fails does not stop the later ones; one that needs what an
# earlier stage failed to build is skipped, saying why. The run ends with a
# summary of every stage, the failing tests by name, and whether the shipped
# DLL was verified; it exits non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
stages=()
failures=0

# record STAGE RESULT: a line of the summary.
record() {
    stages+=("$(printf '%-16s %s' "$1" "$2")")
    case $2 in passed | skipped*) ;; *) failures=$((failures + 1)) ;; esac
}

# run_tests STAGE PRESET [CTEST-ARGS...]: runs a build's tests and records
# the stage, naming the tests that failed.
run_tests() {
    local stage=$1 preset=$2
    shift 2
    local failed_list=build/$preset/Testing/Temporary/LastTestsFailed.log
    rm -f "$failed_list"
    if ctest --preset "$preset" "$@"; then
        record "$stage" passed
        return 0
    fi
    local names=
    [ ! -f "$failed_list" ] || names=$(cut -d: -f2- "$failed_list" | paste -sd ' ')
    record "$stage" "FAILED: ${names:-ctest did not finish}"
    return 1
}

# build STAGE PRESET: configures and builds; records only a failure.
build() {
    cmake --preset "$2" && cmake --build --preset "$2" && return 0
    record "$1" "FAILED: the $2 build"
    return 1
}

if ! scripts/install-deps.sh; then
    echo "scripts/test.sh: the packages did not install; no stage can run" >&2
    exit 1
fi
# CTest runs as many tests at once as there are processors.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# The Windows build comes first: the native tests run it under Wine.
windows_built=
if build windows windows; then
    windows_built=yes
    run_tests windows windows
fi

native_built=
if build native native; then
    native_built=yes
    run_tests native native -LE '^wine$'
else
    record "native tests" "skipped: the native build failed"
fi

# The Windows tier, every test labelled wine (tests/wine/), timed on its own.
# Only QUARVINE_WINE=off turns it off without failing.
wine=build/native/wine
tier_seconds=0
tier_passed=
if [ -z "$windows_built" ] || [ -z "$native_built" ]; then
    record "windows tier" "skipped: it runs the windows build's DLL from the native build's tests, and a build failed"
else
    tier_started=$SECONDS
    if run_tests "windows tier" native -L '^wine$'; then
        if [ -f "$wine/route" ]; then
            tier_passed=yes
        elif [ "${QUARVINE_WINE:-}" != off ]; then
            unset 'stages[-1]'
            record "windows tier" "FAILED: no route ran: $(cat "$wine/unavailable" 2>/dev/null)"
        fi
    fi
    tier_seconds=$((SECONDS - tier_started))
fi

for preset in native32 sanitize fuzz; do
    ! build "$preset" "$preset" || run_tests "$preset" "$preset"
done

echo
echo "Summary of scripts/test.sh:"
printf '  %s\n' "${stages[@]}"
echo "The Windows tier took $tier_seconds s; the whole test command $((SECONDS - started)) s"
# The last lines say whether the shipped DLL was proven: only the Windows
# tier runs it.
if [ -n "$tier_passed" ]; then
    echo "The Windows tier ran on route $(cat "$wine/route"): $(cat "$wine/version") $(cat "$wine/where")"
elif [ "${QUARVINE_WINE:-}" = off ]; then
    echo "Quarvine.dll was not verified: the Windows tier is off (QUARVINE_WINE=off)"
else
    echo "Quarvine.dll was not verified: the Windows tier did not pass"
fi
echo "stages: $((${#stages[@]} - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
