"""Registers two real scans read from PLY files, optionally against a ground-truth transformation.

Each cloud is read with NumPy alone (ASCII or binary little-endian PLY, float or double x, y, z;
other vertex properties are skipped), reduced with a voxel grid to one point per occupied voxel
and ordered by voxel index, then registered with the settings that work on real scans (see the
README's "Registering real scans"). The script prints the estimated transformation (carrying
SOURCE points onto TARGET points), its fitness, inlier RMSE and the time of compute(); given a
4 x 4 ground truth (16 numbers, row-major), also the rotation and translation errors.

Coordinates are taken as metres, as in the README's scans: the translation errors are printed in
metres, and the voxel size is given in them.

Run it with the CPython 3.12 of the project's environment, from any folder:
    .venv/bin/python python/examples/register_scans.py SOURCE.ply TARGET.ply [--voxel V] [--truth FILE]
                                                       [--time-limit S] [--verbose]
The module is looked up in the folder named by VARDOK_PYBIND_DIR, else in build/python of the
repository that holds this script.
"""
import argparse
import math
import os
import pathlib
import re
import sys
import time

import numpy as np

_REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, os.environ.get("VARDOK_PYBIND_DIR") or str(_REPOSITORY / "build" / "python"))
import vardok_pybind  # noqa: E402

# The generated-scene example's helpers for quiet runs.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from register import errors_as_one_line, native_stdout_silenced, quiet_logging  # noqa: E402

# The recipe, in multiples of the voxel size v.
RESOLUTION_VOXELS = 3.0     # preset resolution = normal radius; about 3 voxels gives good normals
EDGE_VOXELS = 1.5           # edge threshold, also the inlier distance of the fitness
REJECTION = 50.0            # squared FPFH distance; correct matches lie around 10-200
ORDERING = 1                # degeneracy order: far faster than the candidates' order on dense graphs
AMTS = 1                    # a tabu search first: it finds the maximum clique in milliseconds here, so
HEUR_LIMIT = 0.02           # the exact search only confirms it and one clique is evaluated, not each larger one
TIME_LIMIT_MESSAGE = "Clique solver did not find an optimal solution."
EXIT_STATUS = ("exit status: 0 on a registration, 1 when the clique search timed out (the best clique found is "
               "still printed), 2 on a bad argument, a file error or a failed registration, told on standard "
               "error")

_PLY_TYPES = {
    "char": "i1", "int8": "i1", "uchar": "u1", "uint8": "u1",
    "short": "i2", "int16": "i2", "ushort": "u2", "uint16": "u2",
    "int": "i4", "int32": "i4", "uint": "u4", "uint32": "u4",
    "float": "f4", "float32": "f4", "double": "f8", "float64": "f8",
}
_MAX_HEADER_BYTES = 1 << 20
_END_HEADER = re.compile(rb"\nend_header[ \t\r]*(\n|$)")


class PlyError(ValueError):
    """A file that is not a PLY file this reader handles; the message names the file and the fault."""


def _parse_header(path, data):
    """(format, elements, header length); elements are (name, count, [(name, type)] or None for lists)."""
    if data[:16].split(b"\n", 1)[0].strip() != b"ply":
        raise PlyError(f"{path}: not a PLY file (the first line is not 'ply')")
    end = _END_HEADER.search(data, 0, _MAX_HEADER_BYTES)
    if end is None:
        raise PlyError(f"{path}: bad PLY header: no 'end_header' line")
    try:
        lines = data[:end.start()].decode("ascii").splitlines()[1:]
    except UnicodeDecodeError:
        raise PlyError(f"{path}: bad PLY header: not ASCII text") from None

    fmt = None
    elements = []
    for number, line in enumerate(lines, start=2):
        words = line.split()
        if not words or words[0] in ("comment", "obj_info"):
            continue
        if words[0] == "format" and len(words) == 3:
            fmt = words[1]
        elif words[0] == "element" and len(words) == 3 and words[2].isdigit():
            elements.append((words[1], int(words[2]), []))
        elif words[0] == "property" and elements and len(words) == 3:
            if words[1] not in _PLY_TYPES:
                raise PlyError(f"{path}: bad PLY header, line {number}: unknown property type {words[1]!r}")
            if elements[-1][2] is not None:
                elements[-1][2].append((words[2], words[1]))
        elif words[0] == "property" and elements and len(words) == 5 and words[1] == "list":
            elements[-1] = (elements[-1][0], elements[-1][1], None)
        else:
            raise PlyError(f"{path}: bad PLY header, line {number}: {line.strip()!r}")
    if fmt is None:
        raise PlyError(f"{path}: bad PLY header: no 'format' line")
    if fmt not in ("ascii", "binary_little_endian"):
        raise PlyError(f"{path}: unsupported PLY format {fmt!r} (ascii and binary_little_endian are read)")
    if "vertex" not in [name for name, _, _ in elements]:
        raise PlyError(f"{path}: no vertex element")
    return fmt, elements, end.end()


def read_ply(path):
    """Vertex x, y, z of an ASCII or binary little-endian PLY file, float64 (n, 3). Elements before
    the vertices are skipped when their records have a fixed size; later elements are not read."""
    path = pathlib.Path(path)
    try:
        data = path.read_bytes()
    except OSError as error:
        raise PlyError(f"{path}: cannot read: {error.strerror or error}") from None
    fmt, elements, offset = _parse_header(path, data)

    ascii_lines = None
    if fmt == "ascii":
        ascii_lines = data[offset:].split(b"\n")
        offset = 0
    for name, count, properties in elements:
        if properties is None:
            raise PlyError(f"{path}: list property in element {name!r}, which this reader cannot "
                           + ("read" if name == "vertex" else "skip before the vertices"))
        if name == "vertex":
            break
        if fmt == "ascii":
            offset += count
        else:
            offset += count * np.dtype([(p, "<" + _PLY_TYPES[t]) for p, t in properties]).itemsize
    if count == 0:
        raise PlyError(f"{path}: no vertices")

    names = [p for p, _ in properties]
    for axis in "xyz":
        if axis not in names:
            raise PlyError(f"{path}: the vertex element has no {axis!r} property")
        if _PLY_TYPES[properties[names.index(axis)][1]] not in ("f4", "f8"):
            raise PlyError(f"{path}: vertex {axis!r} is {properties[names.index(axis)][1]}, "
                           "not float or double")
    if len(set(names)) != len(names):
        raise PlyError(f"{path}: a vertex property is named twice")
    columns = [names.index(axis) for axis in "xyz"]

    if fmt == "binary_little_endian":
        record = np.dtype([(p, "<" + _PLY_TYPES[t]) for p, t in properties])
        available = max(len(data) - offset, 0) // record.itemsize
        if available < count:
            raise PlyError(f"{path}: truncated: the header announces {count} vertices, "
                           f"the file holds {available}")
        vertices = np.frombuffer(data, dtype=record, count=count, offset=offset)
        return np.column_stack([vertices[names[c]].astype(np.float64) for c in columns])

    lines = ascii_lines[offset:offset + count]
    if len(lines) < count or (count and not lines[-1].strip()):
        raise PlyError(f"{path}: truncated: the header announces {count} vertices, "
                       f"the file holds {sum(1 for line in lines if line.strip())}")
    values = b" ".join(lines).split()
    if len(values) != count * len(properties):
        raise PlyError(f"{path}: vertex lines must hold {len(properties)} values each")
    try:
        table = np.array(values, dtype=np.float64).reshape(count, len(properties))
    except ValueError:
        raise PlyError(f"{path}: vertex data is not numeric") from None
    return table[:, columns]


def read_transformation(path):
    """A 4 x 4 matrix written as 16 numbers, row-major."""
    try:
        numbers = np.array(pathlib.Path(path).read_text().split(), dtype=np.float64)
    except OSError as error:
        raise ValueError(f"{path}: cannot read: {error.strerror or error}") from None
    except ValueError:
        raise ValueError(f"{path}: a transformation file holds 16 numbers, row-major") from None
    if numbers.size != 16 or not np.all(np.isfinite(numbers)):
        raise ValueError(f"{path}: a transformation file holds 16 finite numbers, row-major; "
                         f"found {numbers.size} numbers")
    return numbers.reshape(4, 4)


def voxel_grid(points, voxel):
    """One point per occupied voxel of side `voxel`, the centroid of the points in it, ordered by
    voxel index (lexicographic on the integer keys floor(p / voxel)). Neighbours in that order are
    about one voxel apart, so the library's resolution rule (median distance between consecutive
    points) reads the true spacing; in hash or random order it reads far more. Points with a
    non-finite coordinate lie in no voxel and are dropped. Returns float32 (m, 3)."""
    if not (voxel > 0 and math.isfinite(voxel)):
        raise ValueError(f"voxel size must be a positive finite number, got {voxel}")
    points = np.asarray(points, dtype=np.float64)
    points = points[np.all(np.isfinite(points), axis=1)]
    if len(points) == 0:
        raise ValueError("the cloud has no point with finite coordinates")
    scaled = np.floor(points / voxel)
    if np.abs(scaled).max() >= 2.0 ** 62:
        raise ValueError(f"voxel size {voxel} is too small for coordinates up to {np.abs(points).max():g}")
    keys = scaled.astype(np.int64)
    _, voxel_of, counts = np.unique(keys, axis=0, return_inverse=True, return_counts=True)
    voxel_of = voxel_of.reshape(-1)
    centroids = np.column_stack([np.bincount(voxel_of, weights=points[:, a]) for a in range(3)])
    return (centroids / counts[:, None]).astype(np.float32)


def make_solver(voxel, resolution=RESOLUTION_VOXELS, edge=EDGE_VOXELS, rejection=REJECTION, verbose=False,
                time_limit=None, log_conf=None):
    """A default solver set up with the recipe for clouds reduced with a voxel grid of side `voxel`;
    `resolution` and `edge` are in voxels. The pipeline's logging is switched off unless `verbose`
    or an easylogging++ configuration file `log_conf` is given."""
    clique_params = vardok_pybind.CliqueParameters()
    clique_params.ordering = ORDERING
    clique_params.amts = AMTS
    clique_params.time_limit_heur = HEUR_LIMIT
    clique_params.verbose = verbose
    if time_limit is not None:
        clique_params.time_limit = time_limit
    solver = vardok_pybind.createSolver("default", vardok_pybind.GraphParameters(), clique_params)
    if log_conf is not None:
        solver.setLogConf(log_conf)
    elif not verbose:
        quiet_logging(solver)
    # rejection, vertex ratio (unused with mutual matches), edge threshold, knn, mutual, order
    # vertices, ascending order, keypoints (ISS finds too few at these densities), features,
    # small graphs
    solver.setGraphParameters(rejection, 2.0, edge * voxel, 1, True, False, False, False, True, False)
    # Only the normal radius follows a preset resolution; the FPFH radius is 5 times the
    # resolution the rule reads from the point order.
    solver.setSourceCloudResolution(resolution * voxel)
    solver.setTargetCloudResolution(resolution * voxel)
    return solver


def register(source, target, voxel, verbose=False, time_limit=None, log_conf=None, **recipe):
    """Registers two voxel-grid clouds with the recipe (`recipe` overrides make_solver's defaults).
    Returns (solver, result, seconds of compute(), timed_out). A time-out keeps the best clique
    found so far as the result; any other failure of compute() is raised."""
    solver = make_solver(voxel, verbose=verbose, time_limit=time_limit, log_conf=log_conf, **recipe)
    solver.setSourceCloud(source)
    solver.setTargetCloud(target)
    timed_out = False
    start = time.perf_counter()
    try:
        with native_stdout_silenced(not verbose):
            solver.compute()
    except RuntimeError as error:
        if str(error) != TIME_LIMIT_MESSAGE:
            raise
        timed_out = True
    elapsed = time.perf_counter() - start
    return solver, solver.getRegistrationResult(), elapsed, timed_out


def rotation_error_deg(estimated, truth):
    cosine = (np.trace(estimated[:3, :3].T @ truth[:3, :3]) - 1.0) / 2.0
    return math.degrees(math.acos(min(1.0, max(-1.0, cosine))))


def translation_error(estimated, truth):
    return float(np.linalg.norm(estimated[:3, 3] - truth[:3, 3]))


def default_voxel(points):
    """A hundredth of the bounding-box diagonal of the finite points."""
    finite = points[np.all(np.isfinite(points), axis=1)]
    if len(finite) == 0:
        raise ValueError("the cloud has no point with finite coordinates")
    return float(np.linalg.norm(finite.max(axis=0) - finite.min(axis=0))) / 100.0


@errors_as_one_line("register_scans")
def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0], epilog=EXIT_STATUS)
    parser.add_argument("source", help="PLY file of the cloud to move")
    parser.add_argument("target", help="PLY file of the fixed cloud")
    parser.add_argument("--voxel", type=float,
                        help="voxel size in metres (default: a hundredth of the source's bounding-box diagonal)")
    parser.add_argument("--truth", help="file with the true 4 x 4 transformation (source onto target), row-major")
    parser.add_argument("--time-limit", type=float, help="processor seconds for the clique search (default 10)")
    parser.add_argument("--verbose", action="store_true",
                        help="keep the pipeline's log lines and the search's progress lines")
    args = parser.parse_args(argv)

    source_points = read_ply(args.source)
    target_points = read_ply(args.target)
    truth = read_transformation(args.truth) if args.truth else None
    voxel = args.voxel if args.voxel is not None else default_voxel(source_points)
    source = voxel_grid(source_points, voxel)
    target = voxel_grid(target_points, voxel)
    solver, result, elapsed, timed_out = register(source, target, voxel, verbose=args.verbose,
                                                  time_limit=args.time_limit)

    estimated = result.getTransformation().astype(np.float64)
    # compute() returns the evaluated clique with the highest fitness; the maximum clique, evaluated
    # last, has a pose of its own that is often the more accurate one.
    maximum = solver.getRegistrationResults()[-1]
    np.set_printoptions(precision=6, suppress=True)
    print(f"voxel: {voxel:g}")
    print(f"source points: {len(source_points)} -> {len(source)}, target points: {len(target_points)} -> {len(target)}")
    largest = "largest clique found" if timed_out else "maximum clique"
    print(f"candidates: {len(solver.getVertex())}, {largest}: {len(maximum.getCliqueVertices())}, "
          f"clique of the result: {len(result.getCliqueVertices())}")
    print("estimated transformation:")
    print(estimated)
    print(f"fitness: {result.getFitness()}")
    print(f"inlier RMSE: {result.getInlierRmse():.6f}")
    if truth is not None:
        print(f"rotation error: {rotation_error_deg(estimated, truth):.4f} deg")
        print(f"translation error: {translation_error(estimated, truth):.6f} m")
        own = maximum.getTransformation().astype(np.float64)
        print(f"own pose of the {largest}: rotation error {rotation_error_deg(own, truth):.4f} deg, "
              f"translation error {translation_error(own, truth):.6f} m")
    print(f"time: {elapsed:.3f} s")
    if timed_out:
        print("register_scans: the clique search timed out; the result is the best clique found so far",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
