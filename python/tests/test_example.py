"""The example script registers its scene and reports success."""
import pathlib


def test_register_example_succeeds(run_python):
    script = pathlib.Path(__file__).resolve().parents[1] / "examples" / "register.py"
    run = run_python([str(script), "--seed", "3"], timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    assert "registration succeeded" in run.stdout
    for label in ("estimated transformation:", "fitness: ", "inlier RMSE: ", "rotation error: ",
                  "translation error: ", "time: "):
        assert label in run.stdout
