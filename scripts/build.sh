#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR BUILD_TYPE [extra cmake options...]
# A relative DIR is taken from the caller's working directory, as any path on a command line is;
# the sources are always this repository's. Without the virtual environment of scripts/setup.sh
# everything but the Python module is built, and a last line says so.
set -euo pipefail
dir=$1; type=$2; shift 2
case $dir in /*) ;; *) dir=$PWD/$dir ;; esac
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
python=$PWD/.venv/bin/python
# Named on every run, so that a tree configured before the environment existed gets the module.
if [ -x "$python" ]; then
  python_options=(-DVARDOK_BUILD_PYTHON=ON -DPython_EXECUTABLE="$python")
else
  python_options=(-DVARDOK_BUILD_PYTHON=OFF)
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "${python_options[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
[ -x "$python" ] || echo "build: no .venv/bin/python, so the Python module was not built; run scripts/setup.sh to build it" >&2
