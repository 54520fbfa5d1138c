"""scripts/build.sh takes a relative build folder from the caller's working directory, and builds
everything but the Python module where the virtual environment is missing."""
import os
import pathlib
import shutil
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD_SH = ROOT / "scripts" / "build.sh"
NO_VENV = ("build: no .venv/bin/python, so the Python module was not built; "
           "run scripts/setup.sh to build it")
# The sanitizer runtimes preloaded for the module's tests are no business of git's or cmake's.
PLAIN_ENV = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


def test_relative_and_absolute_build_folders(tmp_path):
    # A cmake that only records its arguments, first on the PATH.
    tools = tmp_path / "tools"
    tools.mkdir()
    log = tmp_path / "cmake.log"
    (tools / "cmake").write_text(f'#!/bin/sh\necho "$@" >> {log}\n')
    (tools / "cmake").chmod(0o755)
    caller = tmp_path / "caller"
    caller.mkdir()
    env = dict(os.environ, PATH=f"{tools}{os.pathsep}{os.environ['PATH']}")
    for folder, expected in (("trees/rel", caller / "trees" / "rel"), (str(tmp_path / "abs"), tmp_path / "abs")):
        log.unlink(missing_ok=True)
        run = subprocess.run(["bash", str(BUILD_SH), folder, "Release"], cwd=caller, env=env, capture_output=True,
                             text=True, timeout=60)
        assert run.returncode == 0, run.stderr
        configure, build = log.read_text().splitlines()
        assert f"-S . -B {expected} -DCMAKE_BUILD_TYPE=Release" in configure
        assert build.startswith(f"--build {expected} -j ")


@pytest.fixture
def clone(tmp_path):
    """The repository's files as git sees them (tracked, and untracked ones not ignored), without
    the virtual environment and the build trees."""
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            env=PLAIN_ENV, capture_output=True, timeout=60)
    if listed.returncode != 0:
        pytest.skip(f"{ROOT} is not a git checkout")
    copy = tmp_path / "clone"
    for name in filter(None, listed.stdout.decode().split("\0")):
        if (ROOT / name).is_file():
            (copy / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(ROOT / name, copy / name)
    return copy


def test_without_the_environment_all_but_the_module_is_configured_and_a_line_says_so(clone, tmp_path):
    real_cmake = shutil.which("cmake")
    if real_cmake is None:
        pytest.skip("no cmake on the PATH")
    # The real cmake configures; the build, which would take minutes, is only recorded.
    tools = tmp_path / "tools"
    tools.mkdir()
    log = tmp_path / "build.log"
    (tools / "cmake").write_text(f'#!/bin/sh\n[ "$1" = --build ] && {{ echo "$@" >> {log}; exit 0; }}\n'
                                 f'exec {real_cmake} "$@"\n')
    (tools / "cmake").chmod(0o755)
    env = dict(PLAIN_ENV, PATH=f"{tools}{os.pathsep}{PLAIN_ENV['PATH']}")
    tree = tmp_path / "tree"

    def build():
        return subprocess.run(["bash", str(clone / "scripts" / "build.sh"), str(tree), "Release"], cwd=tmp_path,
                              env=env, capture_output=True, text=True, timeout=300)

    run = build()
    assert run.returncode == 0, run.stderr
    # One line names the set-up script, in place of a page of FindPython's complaints.
    assert [line for line in run.stderr.splitlines() if "ython" in line] == [NO_VENV], run.stderr
    assert run.stderr.splitlines()[-1] == NO_VENV
    assert "VARDOK_BUILD_PYTHON:BOOL=OFF" in (tree / "CMakeCache.txt").read_text()
    assert log.read_text().startswith(f"--build {tree} -j ")

    # Once the environment exists, the same tree is configured with the module again.
    if not (ROOT / ".venv" / "bin" / "python").is_file():
        pytest.skip(f"no virtual environment in {ROOT} to lend the copy")
    (clone / ".venv").symlink_to(ROOT / ".venv", target_is_directory=True)
    run = build()
    assert run.returncode == 0, run.stderr
    assert NO_VENV not in run.stderr
    assert "VARDOK_BUILD_PYTHON:BOOL=ON" in (tree / "CMakeCache.txt").read_text()
