"""scripts/build.sh takes a relative build folder from the caller's working directory."""
import os
import pathlib
import subprocess

BUILD_SH = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "build.sh"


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
