"""Shared set-up of the vardok_pybind tests.

The module is taken from the folder named by VARDOK_PYBIND_DIR, else from build/python of this
repository (where scripts/build.sh puts it), never from the working directory.
"""
import os
import pathlib
import sys

import pytest

MODULE_DIR = pathlib.Path(
    os.environ.get("VARDOK_PYBIND_DIR") or pathlib.Path(__file__).resolve().parents[2] / "build" / "python"
)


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
def scene():
    from scenes import make_scene

    return make_scene(seed=1)
