"""Shared set-up of the vardok_pybind tests.

The module is taken from the folder named by VARDOK_PYBIND_DIR, else from build/python of this
repository (where scripts/build.sh puts it), never from the working directory.
"""
import os
import pathlib
import subprocess
import sys

import pytest

TESTS_DIR = pathlib.Path(__file__).resolve().parent
MODULE_DIR = pathlib.Path(os.environ.get("VARDOK_PYBIND_DIR") or TESTS_DIR.parents[1] / "build" / "python")


def pytest_configure(config):
    if not any(MODULE_DIR.glob("vardok_pybind*.so")):
        raise pytest.UsageError(
            f"vardok_pybind is not built in {MODULE_DIR}: run scripts/build.sh build Release "
            "or point VARDOK_PYBIND_DIR at the folder that holds the module"
        )
    sys.path.insert(0, str(MODULE_DIR))


@pytest.fixture(scope="session")
def module_file():
    return next(MODULE_DIR.glob("vardok_pybind*.so"))


@pytest.fixture(scope="session")
def run_python(module_file):
    """Runs this interpreter on args in a fresh process that imports the module under test and the
    helpers of this folder, whatever its working directory; gives back the completed process with
    its output as text. A child that outlives `timeout` seconds (default 120) is killed and the
    test fails."""
    def run(args, **kwargs):
        kwargs.setdefault("timeout", 120)
        paths = [str(module_file.parent), str(TESTS_DIR), os.environ.get("PYTHONPATH", "")]
        env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in paths if p),
                   VARDOK_PYBIND_DIR=str(module_file.parent))
        return subprocess.run([sys.executable, *args], env=env, capture_output=True, text=True, **kwargs)

    return run


@pytest.fixture(scope="session")
def scene():
    from scenes import make_scene

    return make_scene(seed=1)
