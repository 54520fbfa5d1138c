"""Registration of real scan pairs against their ground truth, with the recipe of the README's
"Registering real scans" as python/examples/register_scans.py runs it.

Each pair is read from PLY, reduced with a voxel grid ordered by voxel index and registered
--runs times (a new solver each time, logging off). The tabu search draws from the C library's
generator, which the module never seeds: run k seeds it with k first, so that each run repeats
from one invocation to the next whatever the runs before it drew, and run 1 draws what a fresh
process draws (what register_scans.py prints). The first table holds, per
pair: the points kept, the resolution the library reads from them (in voxels), the candidates,
the size of the maximum clique, the number of runs, and the median and range (lowest-highest)
over the runs of the rotation and translation errors of compute()'s result, of those of the
maximum clique's own pose (the last of getRegistrationResults()) and of the time of compute().
As many more runs, with the pipeline's timed scopes written to a file, split compute() into its
stages: normals, features (FPFH), graph, and the clique search, whose share spent in evaluating
each improved clique is shown apart; the second table holds their medians. Both tables are
Markdown.

Usage: .venv/bin/python bench/registration_bench.py [DATA_DIR] [--runs N] [--resolution R]
                                                    [--edge E] [--rejection X] [--time-limit S]
DATA_DIR defaults to ../shared/data/scans next to this repository, whatever the working folder.
"""
import argparse
import ctypes
import os
import pathlib
import re
import statistics
import sys
import tempfile

import numpy as np

_REPOSITORY = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(_REPOSITORY / "python" / "examples"))
import register_scans  # noqa: E402

DEFAULT_RUNS = 5

_LIBC = ctypes.CDLL(None)


def seed_tabu_search(run):
    """Seeds the C library's generator, which the module's tabu search draws from, for run 1, 2, ...
    (1 is the generator's own start)."""
    _LIBC.srand(ctypes.c_uint(run))

# (name, source, target, ground truth, voxel size in metres)
PAIRS = [
    ("bunny 4 mm", "bunny/bun045.ply", "bunny/bun000.ply", "bunny/bun045_to_bun000.txt", 0.004),
    ("bunny 2.5 mm", "bunny/bun045.ply", "bunny/bun000.ply", "bunny/bun045_to_bun000.txt", 0.0025),
    ("kitchen 5 cm", "redkitchen/cloud_bin_4.ply", "redkitchen/cloud_bin_0.ply",
     "redkitchen/cloud_bin_4_to_cloud_bin_0.txt", 0.05),
]

_EXECUTED = re.compile(r"^(\d+\.\d+) Executed \[(.*)\] in \[(\d+) (\w+)\]$")
_CHECKPOINT = re.compile(r"^(\d+\.\d+) Performance checkpoint \[INLIERS\] for block \[.*\] : \[(\d+) ms\]$")
_EVALUATION = "getRegistrationResultAndCorrespondences"
_ENDS = {f"Registration::{stage}()": stage for stage in ("computeNormals", "computeFeatures", "computeGraph", "compute")}


def stage_times(log_file):
    """Seconds of normals, features, graph and clique search in one compute(), and the number and
    seconds of the clique evaluations within the search, from the log's microsecond stamps (the
    scopes' own whole milliseconds are too coarse for an evaluation): a stage runs from the end of
    the one before to its own end, normals take their scope's time, and an evaluation runs from
    its first checkpoint (after a scan of the candidates that takes well under a millisecond) to
    its end. Stamps are seconds within the minute, so differences are taken modulo 60."""
    ends, normals = {}, None
    evaluations, evaluation_seconds, opened = 0, 0.0, None
    for line in pathlib.Path(log_file).read_text().splitlines():
        checkpoint = _CHECKPOINT.match(line)
        if checkpoint:
            opened = float(checkpoint.group(1)) - int(checkpoint.group(2)) / 1000.0
            continue
        executed = _EXECUTED.match(line)
        if not executed:
            continue
        stamp, scope = float(executed.group(1)), executed.group(2)
        if _EVALUATION in scope and opened is not None:
            evaluations += 1
            evaluation_seconds += (stamp - opened) % 60.0
            opened = None
        elif scope in _ENDS:
            ends[_ENDS[scope]] = stamp
            if scope == "Registration::computeNormals()" and executed.group(4) == "ms":
                normals = int(executed.group(3)) / 1000.0

    def between(first, last):
        return (ends[last] - ends[first]) % 60.0 if first in ends and last in ends else float("nan")

    stages = {"normals": float("nan") if normals is None else normals,
              "features": between("computeNormals", "computeFeatures"),
              "graph": between("computeFeatures", "computeGraph"),
              "clique search": between("computeGraph", "compute")}
    return stages, evaluations, evaluation_seconds


def timed_scopes_conf(log_file):
    """Timed scopes and INFO lines to a file, with microsecond stamps; nothing on the console."""
    return ("* GLOBAL:\n    ENABLED = true\n    TO_STANDARD_OUTPUT = false\n    TO_FILE = true\n"
            f"    FILENAME = {log_file}\n    FORMAT = %datetime{{%s.%g}} %msg\n    SUBSECOND_PRECISION = 6\n"
            "* DEBUG:\n    ENABLED = false\n")


def staged_run(source, target, voxel, recipe):
    with tempfile.TemporaryDirectory() as folder:
        log_file = pathlib.Path(folder) / "scopes.log"
        conf = pathlib.Path(folder) / "scopes.conf"
        conf.write_text(timed_scopes_conf(log_file))
        register_scans.register(source, target, voxel, log_conf=str(conf), **recipe)
        return stage_times(log_file)


def resolution_read(points):
    """The library's resolution rule: the median distance between consecutive points in storage
    order, the last point followed by the first (the upper median for an even count)."""
    points = np.asarray(points, dtype=np.float32)
    distances = np.linalg.norm(points - np.roll(points, -1, axis=0), axis=1)
    return float(np.sort(distances)[len(distances) // 2])


def spread(values, digits):
    """Median and range of the runs' values, "median (lowest-highest)", or "value (every run)"
    when the range vanishes at the printed precision."""
    median, low, high = (f"{v:,.{digits}f}" for v in (statistics.median(values), min(values), max(values)))
    return f"{median} (every run)" if low == high else f"{median} ({low}-{high})"


def bench_pair(data, pair, runs, recipe):
    name, source_file, target_file, truth_file, voxel = pair
    source_points = register_scans.read_ply(data / source_file)
    target_points = register_scans.read_ply(data / target_file)
    truth = register_scans.read_transformation(data / truth_file)
    source = register_scans.voxel_grid(source_points, voxel)
    target = register_scans.voxel_grid(target_points, voxel)

    measured = {key: [] for key in ("candidates", "clique", "rotation", "translation", "own rotation",
                                    "own translation", "time")}
    timeouts = 0
    for run in range(1, runs + 1):
        seed_tabu_search(run)
        solver, result, seconds, timed_out = register_scans.register(source, target, voxel, **recipe)
        estimated = result.getTransformation().astype(np.float64)
        maximum = solver.getRegistrationResults()[-1]
        own = maximum.getTransformation().astype(np.float64)
        measured["candidates"].append(len(solver.getVertex()))
        measured["clique"].append(len(maximum.getCliqueVertices()))
        measured["rotation"].append(register_scans.rotation_error_deg(estimated, truth))
        measured["translation"].append(register_scans.translation_error(estimated, truth))
        measured["own rotation"].append(register_scans.rotation_error_deg(own, truth))
        measured["own translation"].append(register_scans.translation_error(own, truth))
        measured["time"].append(seconds)
        timeouts += timed_out

    staged = []
    for run in range(1, runs + 1):
        seed_tabu_search(run)
        staged.append(staged_run(source, target, voxel, recipe))
    stages = {stage: statistics.median(s[stage] for s, _, _ in staged) for stage in staged[0][0]}
    return {
        "pair": name,
        "points": f"{len(source):,} / {len(target):,}",
        "resolution": f"{resolution_read(source) / voxel:.2f} / {resolution_read(target) / voxel:.2f}",
        "runs": runs,
        "timeouts": timeouts,
        "measured": measured,
        "stages": stages,
        "evaluations": spread([e for _, e, _ in staged], 0),
        "evaluation time": statistics.median(t for _, _, t in staged),
    }


def table_rows(rows):
    """The two Markdown tables, as lists of lines."""
    results = ["| pair | points (source / target) | resolution read, voxels | candidates | maximum clique | runs "
               "| rotation error, deg | translation error, mm | maximum clique's own pose: rotation, deg "
               "| translation, mm | `compute()`, s |",
               "|---|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        m = r["measured"]
        runs = f"{r['runs']} ({r['timeouts']} timed out)" if r["timeouts"] else f"{r['runs']}"
        results.append(
            f"| {r['pair']} | {r['points']} | {r['resolution']} | {spread(m['candidates'], 0)} "
            f"| {spread(m['clique'], 0)} | {runs} | {spread(m['rotation'], 2)} "
            f"| {spread([t * 1000 for t in m['translation']], 1)} | {spread(m['own rotation'], 2)} "
            f"| {spread([t * 1000 for t in m['own translation']], 1)} | {spread(m['time'], 2)} |")
    stages = ["| stages, median s | normals | features | graph | clique search | of which evaluations "
              "| evaluated cliques |",
              "|---|---|---|---|---|---|---|"]
    for r in rows:
        s = r["stages"]
        stages.append(f"| {r['pair']} | {s['normals']:.3f} | {s['features']:.3f} | {s['graph']:.3f} "
                      f"| {s['clique search']:.3f} | {r['evaluation time']:.3f} | {r['evaluations']} |")
    return results, stages


def print_tables(rows):
    results, stages = table_rows(rows)
    print("\n".join(results))
    print()
    print("\n".join(stages))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])   # the first sentence, whole
    parser.add_argument("data", nargs="?", default=str(_REPOSITORY / ".." / "shared" / "data" / "scans"),
                        help="folder with bunny/ and redkitchen/ (default ../shared/data/scans next to the repository)")
    parser.add_argument("--runs", type=int, default=DEFAULT_RUNS,
                        help=f"timed runs per pair, and as many staged ones (default {DEFAULT_RUNS})")
    parser.add_argument("--resolution", type=float, default=register_scans.RESOLUTION_VOXELS,
                        help=f"preset resolution in voxels (default {register_scans.RESOLUTION_VOXELS:g})")
    parser.add_argument("--edge", type=float, default=register_scans.EDGE_VOXELS,
                        help=f"edge threshold in voxels (default {register_scans.EDGE_VOXELS:g})")
    parser.add_argument("--rejection", type=float, default=register_scans.REJECTION,
                        help=f"squared FPFH distance a match must stay below (default {register_scans.REJECTION:g})")
    parser.add_argument("--time-limit", type=float, help="processor seconds for each clique search (default 10)")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")

    data = pathlib.Path(args.data).resolve()
    missing = [f for pair in PAIRS for f in pair[1:4] if not (data / f).is_file()]
    if missing:
        parser.error(f"{data} lacks {', '.join(sorted(set(missing)))}")
    recipe = dict(resolution=args.resolution, edge=args.edge, rejection=args.rejection, time_limit=args.time_limit)

    print(f"recipe: resolution {args.resolution:g} v, edge threshold {args.edge:g} v, rejection {args.rejection:g}, "
          f"knn 1, mutual, ordering {register_scans.ORDERING}, tabu search {register_scans.HEUR_LIMIT} s, keypoints off; {args.runs} runs a pair; "
          f"{os.cpu_count()} processors")
    rows = []
    for pair in PAIRS:
        try:
            rows.append(bench_pair(data, pair, args.runs, recipe))
        except (ValueError, RuntimeError) as error:
            print(f"{pair[0]}: FAILED: {error}")
    print()
    print_tables(rows)
    return 0 if len(rows) == len(PAIRS) else 1


if __name__ == "__main__":
    sys.exit(main())
