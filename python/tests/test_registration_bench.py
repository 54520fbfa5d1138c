"""The registration benchmark reports every run: the median and range of what the runs measured."""
import importlib.util
import pathlib

import pytest

BENCH = pathlib.Path(__file__).resolve().parents[2] / "bench" / "registration_bench.py"


@pytest.fixture(scope="module")
def bench(module_file):
    spec = importlib.util.spec_from_file_location("registration_bench", BENCH)
    bench = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(bench)
    return bench


@pytest.mark.parametrize("values, digits, cell", [
    ([0.9, 0.3, 0.5, 0.1, 0.7], 2, "0.50 (0.10-0.90)"),   # median, not the last run
    ([4.0, 1.0, 2.0, 3.0], 1, "2.5 (1.0-4.0)"),           # an even count averages the middle two
    ([1120, 1120, 1120], 0, "1,120 (every run)"),
    ([0.721, 0.7249], 2, "0.72 (every run)"),             # equal at the printed precision
    ([0.724, 0.726], 2, "0.72 (0.72-0.73)"),
    ([1.5], 1, "1.5 (every run)"),
])
def test_spread_is_median_and_range(bench, values, digits, cell):
    assert bench.spread(values, digits) == cell


def test_table_rows_summarise_all_runs(bench):
    measured = {"candidates": [260, 260, 260], "clique": [153, 150, 153], "rotation": [0.7, 0.9, 0.8],
                "translation": [0.0012, 0.0011, 0.0015], "own rotation": [0.6, 0.5, 0.7],
                "own translation": [0.001, 0.002, 0.003], "time": [0.16, 0.14, 0.15]}
    stages = {"normals": 0.011, "features": 0.103, "graph": 0.012, "clique search": 0.021}
    row = {"pair": "bunny", "points": "2,002 / 2,066", "resolution": "0.96 / 0.94", "runs": 3, "timeouts": 1,
           "measured": measured, "stages": stages, "evaluations": "1 (every run)", "evaluation time": 0.0004}
    results, staged = bench.table_rows([row])
    assert results[2] == ("| bunny | 2,002 / 2,066 | 0.96 / 0.94 | 260 (every run) | 153 (150-153) | 3 (1 timed out) "
                          "| 0.80 (0.70-0.90) | 1.2 (1.1-1.5) | 0.60 (0.50-0.70) | 2.0 (1.0-3.0) | 0.15 (0.14-0.16) |")
    assert staged[2] == "| bunny | 0.011 | 0.103 | 0.012 | 0.021 | 0.000 | 1 (every run) |"
    for table in (results, staged):
        assert len({line.count("|") for line in table}) == 1, table


def test_help_describes_the_bench_in_a_whole_sentence(run_python):
    run = run_python([str(BENCH), "--help"], timeout=60)
    assert run.returncode == 0, run.stderr
    assert "as python/examples/register_scans.py runs it." in " ".join(run.stdout.split())
