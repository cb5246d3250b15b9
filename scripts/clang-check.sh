#!/usr/bin/env bash
# Compiles what scripts/fuzz.sh builds (the seed maker, every fuzz harness and the sources
# they take in) with clang-19 and the fuzz build's flags, checking syntax and types only: no
# code is made, so it costs a fraction of the build, and a source that only the fuzz build's
# compiler refuses shows in the test run. The window sources are not among them: the test
# build compiles those as the program's own build does.
#   scripts/clang-check.sh [JOBS]     JOBS compilers at a time (default: the cores)
# Installs clang-19 (fuzz/deps.txt) when it is missing. Configures build-clang/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}
bash "$top/scripts/install-deps.sh" "$top/fuzz/deps.txt"
build="$top/build-clang"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-19 -DTARVOLEN_FUZZ=ON -DTARVOLEN_TESTS=OFF >/dev/null
targets=(make_seeds)
while read -r h; do targets+=("fuzz_$h"); done < <(sed -n '/^set(fuzz_harnesses/,/)/p' \
  "$top/fuzz/CMakeLists.txt" | tr ' ()' '\n\n\n' | grep -v -e '^set$' -e '^fuzz_harnesses$' -e '^$')
# The compile commands the build of those targets would run, from the build folder.
ninja -C "$build" -t commands "${targets[@]}" | python3 -c '
import concurrent.futures, shlex, subprocess, sys

build, jobs = sys.argv[1], int(sys.argv[2])
units = []
for line in sys.stdin:
    args = shlex.split(line)
    if "-c" not in args or "-o" not in args:
        continue  # a link or an archive step
    source = args[args.index("-c") + 1]
    # No object and no dependency file: only what the compiler has to say.
    for option in ("-o", "-MT", "-MF", "-MQ"):
        while option in args:
            at = args.index(option)
            del args[at:at + 2]
    args = [a for a in args if a not in ("-c", "-MD", "-MMD")]
    units.append((source, args + ["-fsyntax-only"]))

def check(unit):
    source, args = unit
    done = subprocess.run(args, cwd=build, capture_output=True, text=True)
    return source, done.returncode, done.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for source, code, errors in pool.map(check, units):
        if code != 0:
            failed += 1
            print(f"clang-19 refuses {source}:\n{errors}", file=sys.stderr)
print(f"clang-19 compiled {len(units) - failed} of {len(units)} sources")
sys.exit(1 if failed else 0)
' "$build" "$jobs"
