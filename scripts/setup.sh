#!/usr/bin/env bash
# One-stop set-up: Debian packages, the CPython 3.12 virtual environment, a Release build.
# Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

apt_packages=(cmake g++ make pkg-config libpcl-dev libeigen3-dev libeasyloggingpp-dev
              libgtest-dev libbenchmark-dev)
missing=()
for p in "${apt_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The module is built for CPython 3.12 only; the default python3 here is older.
find_python312() {
  local c
  for c in "$(pyenv root 2>/dev/null)"/versions/3.12*/bin/python3.12 "$(command -v python3.12 2>/dev/null)"; do
    [ -x "$c" ] && "$c" -c 'import sys; assert sys.version_info[:2] == (3, 12)' 2>/dev/null \
      && { echo "$c"; return 0; }
  done
  return 1
}
if [ ! -x .venv/bin/python ] || ! .venv/bin/python -c 'import sys; assert sys.version_info[:2] == (3, 12)' 2>/dev/null; then
  py=$(find_python312) || { echo "setup: no CPython 3.12 found (pyenv install 3.12 or apt-get install python3.12)" >&2; exit 1; }
  rm -rf .venv
  "$py" -m venv .venv
fi
stamp=.venv/.requirements.sha
want=$(sha256sum requirements.txt | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  .venv/bin/python -m pip install -q --disable-pip-version-check -r requirements.txt
  echo "$want" > "$stamp"
fi

scripts/build.sh build Release
# Lets the venv's interpreter import the module straight from the build tree.
.venv/bin/python -c 'import site, sys; open(site.getsitepackages()[0] + "/vardok_pybind.pth", "w").write(sys.argv[1] + "\n")' "$PWD/build/python"

# The main job: register a generated cloud onto a moved, cropped, noisy copy of itself.
.venv/bin/python python/examples/register.py
