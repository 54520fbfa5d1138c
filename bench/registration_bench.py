"""Registration of real scan pairs against their ground truth, with the recipe of the README's
"Registering real scans" as python/examples/register_scans.py runs it.

Each pair is read from PLY, reduced with a voxel grid ordered by voxel index and registered
--runs times (a new solver each time, logging off). The table holds, per pair: the points kept,
the candidates, the size of the maximum clique, the rotation and translation errors of compute()'s
result (and of the maximum clique's own pose, the last of getRegistrationResults()), and the median
time of compute(). One more run with the pipeline's timed scopes written to a file splits
compute() into its stages: normals, features (FPFH), graph, and the clique search, whose share
spent in evaluating each improved clique is shown apart.

Usage: .venv/bin/python bench/registration_bench.py [DATA_DIR] [--runs N] [--resolution R]
                                                    [--edge E] [--rejection X] [--time-limit S]
DATA_DIR defaults to ../shared/data/scans next to this repository, whatever the working folder.
"""
import argparse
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

# (name, source, target, ground truth, voxel size in metres, rotation and translation targets,
# times of the comparison runs (RANSAC, FGR) on the same points, in seconds)
PAIRS = [
    ("bunny 4 mm", "bunny/bun045.ply", "bunny/bun000.ply", "bunny/bun045_to_bun000.txt", 0.004,
     0.8, None, (0.17, 0.21)),
    ("bunny 2.5 mm", "bunny/bun045.ply", "bunny/bun000.ply", "bunny/bun045_to_bun000.txt", 0.0025,
     0.5, None, (0.47, 0.46)),
    ("kitchen 5 cm", "redkitchen/cloud_bin_4.ply", "redkitchen/cloud_bin_0.ply",
     "redkitchen/cloud_bin_4_to_cloud_bin_0.txt", 0.05, 1.5, 0.030, (0.81, 0.61)),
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


def bench_pair(data, pair, runs, recipe):
    name, source_file, target_file, truth_file, voxel, max_rotation, max_translation, reference = pair
    source_points = register_scans.read_ply(data / source_file)
    target_points = register_scans.read_ply(data / target_file)
    truth = register_scans.read_transformation(data / truth_file)
    source = register_scans.voxel_grid(source_points, voxel)
    target = register_scans.voxel_grid(target_points, voxel)

    times, timeouts = [], 0
    for _ in range(runs):
        solver, result, seconds, timed_out = register_scans.register(source, target, voxel, **recipe)
        times.append(seconds)
        timeouts += timed_out
    # Every run takes the same steps: the last one stands for all but their times.
    estimated = result.getTransformation().astype(np.float64)
    maximum = solver.getRegistrationResults()[-1]
    own = maximum.getTransformation().astype(np.float64)
    row = {
        "pair": name,
        "points": f"{len(source)}/{len(target)}",
        "candidates": len(solver.getVertex()),
        "clique": len(maximum.getCliqueVertices()),
        "rotation": register_scans.rotation_error_deg(estimated, truth),
        "translation": register_scans.translation_error(estimated, truth),
        "own rotation": register_scans.rotation_error_deg(own, truth),
        "own translation": register_scans.translation_error(own, truth),
        "time": statistics.median(times),
        "timeouts": timeouts,
    }
    row["stages"], row["evaluations"], row["evaluation time"] = staged_run(source, target, voxel, recipe)
    missed = []
    if not row["rotation"] < max_rotation:
        missed.append("rotation")
    if max_translation is not None and not row["translation"] < max_translation:
        missed.append("translation")
    if row["time"] > max(reference):
        missed.append("time")
    row["missed"] = missed
    row["target"] = (f"< {max_rotation} deg" + (f", < {max_translation * 1000:.0f} mm" if max_translation else "")
                     + f", {min(reference):.2f}-{max(reference):.2f} s")
    return row


def print_table(rows):
    print(f"{'pair':<14} {'points':>11} {'cand.':>6} {'clique':>6} {'rot deg':>8} {'trans mm':>9} "
          f"{'compute s':>10} | {'max-clique pose':>16} | target (rotation, translation, comparison times)")
    for r in rows:
        mark = f"  (missed: {', '.join(r['missed'])})" if r["missed"] else ""
        timeouts = f" {r['timeouts']} time-outs" if r["timeouts"] else ""
        print(f"{r['pair']:<14} {r['points']:>11} {r['candidates']:>6} {r['clique']:>6} {r['rotation']:>8.3f} "
              f"{r['translation'] * 1000:>9.2f} {r['time']:>10.3f} | {r['own rotation']:>6.3f} deg "
              f"{r['own translation'] * 1000:>5.1f} mm | {r['target']}{mark}{timeouts}")
    print()
    print(f"{'stages, s':<14} {'normals':>8} {'features':>9} {'graph':>7} {'clique search':>14} "
          f"{'of which evaluations':>22}")
    for r in rows:
        s = r["stages"]
        print(f"{r['pair']:<14} {s['normals']:>8.3f} {s['features']:>9.3f} {s['graph']:>7.3f} "
              f"{s['clique search']:>14.3f} {r['evaluation time']:>11.3f} ({r['evaluations']:>4} cliques)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("data", nargs="?", default=str(_REPOSITORY / ".." / "shared" / "data" / "scans"),
                        help="folder with bunny/ and redkitchen/ (default ../shared/data/scans next to the repository)")
    parser.add_argument("--runs", type=int, default=3, help="timed runs per pair (default 3)")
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
    print_table(rows)
    return 0 if len(rows) == len(PAIRS) else 1


if __name__ == "__main__":
    sys.exit(main())
