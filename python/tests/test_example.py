"""The example script registers its scene and reports success, and refuses a bad seed in one line."""
import pathlib

SCRIPT = pathlib.Path(__file__).resolve().parents[1] / "examples" / "register.py"


def test_register_example_succeeds(run_python):
    run = run_python([str(SCRIPT), "--seed", "3"], timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    assert "registration succeeded" in run.stdout
    for label in ("estimated transformation:", "fitness: ", "inlier RMSE: ", "rotation error: ",
                  "translation error: ", "time: "):
        assert label in run.stdout


def test_negative_seed_is_refused_in_one_line(run_python):
    run = run_python([str(SCRIPT), "--seed", "-1"], timeout=60)
    assert run.returncode == 2 and run.stdout == ""
    assert run.stderr.splitlines() == ["register: --seed must be 0 or more, got -1"], run.stderr
