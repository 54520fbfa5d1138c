"""Registers a synthetic cloud with a rigidly moved, cropped and noisy copy of itself.

The source is a bumpy height field sampled on a grid; the target is the same surface moved by a
random rotation and translation, cropped to three quarters and disturbed by Gaussian noise. Both
come from one seeded generator, so a run is repeatable. The script prints the estimated
transformation, its fitness and RMSE, its error against the true motion and the time taken, and
exits with status 0 when the errors are within tolerance, 1 otherwise, and 2 on a bad argument
or a failed registration, told on standard error.

Run it with the CPython 3.12 of the project's environment, from any folder:
    .venv/bin/python python/examples/register.py [--seed N] [--verbose]
The module is looked up in the folder named by VARDOK_PYBIND_DIR, else in build/python of the
repository that holds this script.
"""
import argparse
import contextlib
import functools
import math
import os
import pathlib
import sys
import tempfile
import time

import numpy as np

_REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, os.environ.get("VARDOK_PYBIND_DIR") or str(_REPOSITORY / "build" / "python"))
import vardok_pybind  # noqa: E402

GRID = 30                       # points per side of the source grid
SPACING = 2.0 / (GRID - 1)      # the surface spans [-1, 1] x [-1, 1]
NOISE = 0.002                   # standard deviation of the target's noise, per coordinate
MAX_ROTATION_ERROR_DEG = 2.0
MAX_TRANSLATION_ERROR = 0.1     # about one and a half grid spacings


def bumpy_surface(rng):
    """Grid points of a sum of Gaussian bumps, lifted to z = 3 so that every normal faces the origin."""
    xs = np.linspace(-1.0, 1.0, GRID)
    x, y = np.meshgrid(xs, xs)
    z = np.zeros_like(x)
    for _ in range(12):
        cx, cy = rng.uniform(-1.0, 1.0, 2)
        width = rng.uniform(0.1, 0.35)
        height = rng.uniform(-0.4, 0.4)
        z += height * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2.0 * width * width))
    return np.column_stack([x.ravel(), y.ravel(), z.ravel() + 3.0])


def random_rotation(rng, max_angle_deg=40.0):
    axis = rng.normal(size=3)
    axis /= np.linalg.norm(axis)
    angle = math.radians(rng.uniform(10.0, max_angle_deg))
    k = np.array([[0.0, -axis[2], axis[1]], [axis[2], 0.0, -axis[0]], [-axis[1], axis[0], 0.0]])
    return np.eye(3) + math.sin(angle) * k + (1.0 - math.cos(angle)) * (k @ k)


def make_scene(seed):
    rng = np.random.default_rng(seed)
    source = bumpy_surface(rng)
    truth = np.eye(4)
    truth[:3, :3] = random_rotation(rng)
    truth[:3, 3] = rng.uniform(-0.5, 0.5, 3)
    kept = source[source[:, 0] < 0.5]
    target = kept @ truth[:3, :3].T + truth[:3, 3] + rng.normal(0.0, NOISE, kept.shape)
    return source.astype(np.float32), target.astype(np.float32), truth


def quiet_logging(solver):
    """Switches off the pipeline's progress and timing lines (process-wide)."""
    with tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False) as conf:
        conf.write("* GLOBAL:\n    ENABLED = false\n")
    try:
        solver.setLogConf(conf.name)
    finally:
        os.unlink(conf.name)


@contextlib.contextmanager
def native_stdout_silenced(silenced=True):
    """The clique search prints a line per improved clique on the process's standard output."""
    if not silenced:
        yield
        return
    sys.stdout.flush()
    saved = os.dup(1)
    try:
        with open(os.devnull, "w") as devnull:
            os.dup2(devnull.fileno(), 1)
            yield
    finally:
        os.dup2(saved, 1)
        os.close(saved)


def errors_as_one_line(program):
    """Decorates a script's main(): a ValueError or RuntimeError it raises becomes one line,
    "program: message", on standard error, and main() returns 2."""
    def decorate(main):
        @functools.wraps(main)
        def run(*args, **kwargs):
            try:
                return main(*args, **kwargs)
            except (ValueError, RuntimeError) as error:
                print(f"{program}: {error}", file=sys.stderr)
                return 2
        return run
    return decorate


def rotation_error_deg(estimated, truth):
    cosine = (np.trace(estimated[:3, :3].T @ truth[:3, :3]) - 1.0) / 2.0
    return math.degrees(math.acos(min(1.0, max(-1.0, cosine))))


@errors_as_one_line("register")
def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=2, help="seed of the scene, 0 or more (default 2)")
    parser.add_argument("--verbose", action="store_true",
                        help="keep the pipeline's log lines and the search's progress lines")
    args = parser.parse_args()
    if args.seed < 0:
        raise ValueError(f"--seed must be 0 or more, got {args.seed}")

    source, target, truth = make_scene(args.seed)

    graph_params = vardok_pybind.GraphParameters()
    graph_params.mutual_correspondences = True   # one candidate per target point keeps the graph small
    graph_params.rejection_threshold = 100.0     # squared FPFH distance; descriptors sum to about 300
    graph_params.edge_threshold = 0.05
    solver = vardok_pybind.createSolver("default", graph_params)
    if not args.verbose:
        quiet_logging(solver)

    start = time.perf_counter()
    solver.setSourceCloud(source)
    solver.setTargetCloud(target)
    # Consecutive grid points are one spacing apart; normals and features need wider neighbourhoods.
    solver.setSourceCloudResolution(3.0 * SPACING)
    solver.setTargetCloudResolution(3.0 * SPACING)
    with native_stdout_silenced(not args.verbose):
        result = solver.compute()
    elapsed = time.perf_counter() - start

    estimated = result.getTransformation().astype(np.float64)
    rotation_error = rotation_error_deg(estimated, truth)
    translation_error = float(np.linalg.norm(estimated[:3, 3] - truth[:3, 3]))

    np.set_printoptions(precision=5, suppress=True)
    print(f"source points: {len(source)}, target points: {len(target)}, candidates: {len(solver.getVertex())}")
    print("estimated transformation:")
    print(estimated)
    print("true transformation:")
    print(truth)
    print(f"fitness: {result.getFitness()}")
    print(f"inlier RMSE: {result.getInlierRmse():.6f}")
    print(f"rotation error: {rotation_error:.4f} deg")
    print(f"translation error: {translation_error:.6f}")
    print(f"time: {elapsed:.3f} s")

    ok = rotation_error < MAX_ROTATION_ERROR_DEG and translation_error < MAX_TRANSLATION_ERROR
    print("registration " + ("succeeded" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
