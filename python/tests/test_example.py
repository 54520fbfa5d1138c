"""The example script registers its scene and reports success."""
import os
import pathlib
import subprocess
import sys


def test_register_example_succeeds(module_file):
    script = pathlib.Path(__file__).resolve().parents[1] / "examples" / "register.py"
    env = dict(os.environ, VARDOK_PYBIND_DIR=str(module_file.parent))
    run = subprocess.run([sys.executable, str(script), "--seed", "3"], env=env, capture_output=True, text=True,
                         timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    assert "registration succeeded" in run.stdout
    for label in ("estimated transformation:", "fitness: ", "inlier RMSE: ", "rotation error: ",
                  "translation error: ", "time: "):
        assert label in run.stdout
