#!/usr/bin/env bash
# Runs every test, in this order: the C++ layout check (clang-format 14 of the venv), the Release
# tree's C++ tests (ctest), the Python tests (pytest) against the Release module, then both again
# in an AddressSanitizer/UndefinedBehaviorSanitizer tree. Each tree is built just before its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x .venv/bin/python ] || { echo "test: run scripts/setup.sh first" >&2; exit 1; }
jobs=$(nproc 2>/dev/null || echo 2)

# Another clang-format version lays some files out differently, so only the pinned one judges.
[ -x .venv/bin/clang-format ] || { echo "test: .venv/bin/clang-format missing, run scripts/setup.sh" >&2; exit 1; }
git ls-files -z '*.cpp' '*.h' '*.hpp' | xargs -0 .venv/bin/clang-format --dry-run -Werror

scripts/build.sh build Release
ctest --test-dir build --output-on-failure -j "$jobs"

if [ -n "$(find python -name 'test_*.py' 2>/dev/null)" ]; then
  .venv/bin/python -m pytest -q python
fi

scripts/build.sh build-asan RelWithDebInfo -DVARDOK_SANITIZE=ON -DVARDOK_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Then the Python tests against that tree's module: the interpreter is not built with the
# sanitizers, so their runtimes are preloaded. CPython leaks at exit by design, hence no leak
# check; the tests that ask for impossible sizes need the allocator to fail as the C library does.
# The README's C++ project does not use this tree: it was built and run in the Release pass.
if [ -n "$(find python -name 'test_*.py' 2>/dev/null)" ]; then
  VARDOK_PYBIND_DIR="$PWD/build-asan/python" PYTHONPATH="$PWD/build-asan/python" VARDOK_SKIP_README_PROJECT=1 \
  LD_PRELOAD="$(g++ -print-file-name=libasan.so):$(g++ -print-file-name=libubsan.so)" \
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    .venv/bin/python -m pytest -q python
fi
