"""The scan example reads the PLY files it is given, refuses malformed ones, and registers a scene
written to PLY files."""
import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

from scenes import make_scene

EXAMPLES = pathlib.Path(__file__).resolve().parents[1] / "examples"
SCRIPT = EXAMPLES / "register_scans.py"


@pytest.fixture(scope="module")
def register_scans(module_file):
    sys.path.insert(0, str(EXAMPLES))
    try:
        import register_scans
    finally:
        sys.path.remove(str(EXAMPLES))
    return register_scans


def write_ply(path, points, fmt="ascii", coordinate="float", before=(), after=(), faces=None, cameras=0):
    """Vertices with x, y, z of type `coordinate` between the extra float properties `before` and
    the extra uchar properties `after` (filled with their column number), after `cameras` records
    of a fixed-size element and before an optional face element with a list property."""
    points = np.asarray(points, dtype=np.float64)
    fields = [(name, "<f4") for name in before]
    fields += [(axis, "<f4" if coordinate == "float" else "<f8") for axis in "xyz"]
    fields += [(name, "u1") for name in after]
    header = ["ply", f"format {fmt} 1.0", "comment the header ends at end_header"]
    if cameras:
        header += [f"element camera {cameras}", "property double view_x", "property uchar flag"]
    header.append(f"element vertex {len(points)}")
    header += [f"property float {name}" for name in before]
    header += [f"property {coordinate} {axis}" for axis in "xyz"]
    header += [f"property uchar {name}" for name in after]
    if faces is not None:
        header += [f"element face {len(faces)}", "property list uchar int vertex_indices"]
    header.append("end_header")
    records = np.zeros(len(points), dtype=fields)
    for column, (name, _) in enumerate(fields):
        records[name] = points[:, "xyz".index(name)] if name in ("x", "y", "z") else column
    camera_records = np.array([(9.5, 7)] * cameras, dtype=[("view_x", "<f8"), ("flag", "u1")])
    with open(path, "wb") as out:
        out.write(("\n".join(header) + "\n").encode("ascii"))
        if fmt == "ascii":
            rows = [*camera_records.tolist(), *records.tolist(), *([len(f), *f] for f in faces or ())]
            out.write("".join(" ".join(map(str, row)) + "\n" for row in rows).encode("ascii"))
        else:
            out.write(camera_records.tobytes() + records.tobytes())
            for face in faces or ():
                out.write(np.uint8(len(face)).tobytes() + np.asarray(face, dtype="<i4").tobytes())


def run_script(module_file, *args):
    env = dict(os.environ, VARDOK_PYBIND_DIR=str(module_file.parent))
    return subprocess.run([sys.executable, str(SCRIPT), *map(str, args)], env=env, capture_output=True, text=True,
                          timeout=300)


# Coordinates that single precision holds exactly, so every format must give them back unchanged.
POINTS = np.array([[0.5, -1.25, 3.0], [2.0, 0.125, -7.5], [-0.375, 4.0, 1.0]])


@pytest.mark.parametrize("fmt, coordinate, before, after, faces, cameras", [
    ("ascii", "float", (), (), None, 0),
    ("ascii", "double", ("intensity",), ("red", "green", "blue"), [[0, 1, 2]], 2),
    ("binary_little_endian", "float", (), (), None, 0),
    ("binary_little_endian", "double", ("intensity",), ("red", "green", "blue"), [[0, 1, 2], [2, 1, 0]], 3),
])
def test_read_ply_formats(register_scans, tmp_path, fmt, coordinate, before, after, faces, cameras):
    path = tmp_path / "cloud.ply"
    write_ply(path, POINTS, fmt, coordinate, before, after, faces, cameras)
    read = register_scans.read_ply(path)
    assert read.dtype == np.float64 and read.shape == (3, 3)
    np.testing.assert_array_equal(read, POINTS)


def test_read_ply_keeps_double_precision(register_scans, tmp_path):
    points = POINTS + 1e-9   # lost in single precision
    for fmt in ("ascii", "binary_little_endian"):
        write_ply(tmp_path / "cloud.ply", points, fmt, "double")
        np.testing.assert_array_equal(register_scans.read_ply(tmp_path / "cloud.ply"), points)


def test_voxel_grid_keeps_centroids_in_voxel_order(register_scans):
    points = np.array([
        [1.9, 0.1, 0.1], [1.5, 0.5, 0.5],    # voxel (1, 0, 0), centroid (1.7, 0.3, 0.3)
        [0.2, 1.2, 0.2],                     # voxel (0, 1, 0)
        [0.5, 0.5, -0.5],                    # voxel (0, 0, -1)
        [np.nan, 0.0, 0.0],                  # in no voxel
        [0.25, 0.75, 0.25], [0.75, 0.25, 0.75],  # voxel (0, 0, 0), centroid (0.5, 0.5, 0.5)
    ])
    grid = register_scans.voxel_grid(points, 1.0)
    assert grid.dtype == np.float32
    np.testing.assert_allclose(grid, [[0.5, 0.5, -0.5], [0.5, 0.5, 0.5], [0.2, 1.2, 0.2], [1.7, 0.3, 0.3]],
                               rtol=1e-6)


def test_voxel_order_gives_the_spacing_to_the_resolution_rule(register_scans):
    # A tilted plane sampled four times per voxel side, in random order: consecutive points lie
    # anywhere. After the grid, consecutive points are neighbouring voxels along the last key, so
    # the median distance between them (the library's resolution rule) is close to one voxel.
    rng = np.random.default_rng(7)
    u, w = np.meshgrid(np.arange(160) * 0.25, np.arange(160) * 0.25)
    plane = np.column_stack([u.ravel(), w.ravel(), 0.3 * u.ravel() + 5.0])
    shuffled = plane[rng.permutation(len(plane))]

    def resolution(points):
        return np.median(np.linalg.norm(points - np.roll(points, -1, axis=0), axis=1))

    assert resolution(shuffled) > 10.0
    assert 0.9 < resolution(register_scans.voxel_grid(shuffled, 1.0)) < 1.2


def _header(fmt="ascii", properties=("float x", "float y", "float z"), count=2):
    return ["ply", f"format {fmt} 1.0", f"element vertex {count}", *(f"property {p}" for p in properties),
            "end_header"]


def _text(lines):
    return ("\n".join(lines) + "\n").encode("ascii")


# (name, file contents, words the one-line message must hold)
MALFORMED = [
    ("empty", b"", "not a PLY file"),
    ("not ply", b"solid cube\nfacet normal 0 0 1\n", "not a PLY file"),
    ("no end_header", _text(["ply", "format ascii 1.0", "element vertex 1", "property float x"]), "end_header"),
    ("unknown header line", _text(["ply", "format ascii 1.0", "element vertex 1", "property float x",
                                   "property float y", "property float z", "vertices follow", "end_header",
                                   "0 0 0"]), "line 7"),
    ("big endian", _text(_header("binary_big_endian")) + bytes(24), "binary_big_endian"),
    ("no format", _text(["ply", "element vertex 1", "property float x", "property float y", "property float z",
                         "end_header", "0 0 0"]), "format"),
    ("unknown type", _text(_header(properties=("float x", "float y", "float z", "float128 w"))) + b"0 0 0 0\n" * 2,
     "unknown property type 'float128'"),
    ("no z", _text(_header(properties=("float x", "float y"))) + b"0 0\n1 1\n", "'z'"),
    ("integer x", _text(_header(properties=("int x", "float y", "float z"))) + b"0 0 0\n1 1 1\n",
     "not float or double"),
    ("list in vertex", _text(_header(properties=("float x", "float y", "float z", "list uchar int idx")))
     + b"0 0 0 1 5\n1 1 1 1 5\n", "list property"),
    ("no vertex element", _text(["ply", "format ascii 1.0", "element face 0",
                                 "property list uchar int vertex_indices", "end_header"]), "no vertex element"),
    ("no vertices", _text(_header(count=0)), "no vertices"),
    ("ascii truncated", _text(_header(count=3)) + b"0 0 0\n1 1 1\n", "truncated"),
    ("ascii short line", _text(_header()) + b"0 0 0\n1 1\n", "3 values each"),
    ("ascii not numeric", _text(_header()) + b"0 0 0\n1 one 1\n", "not numeric"),
    ("binary truncated", _text(_header("binary_little_endian")) + bytes(20), "truncated"),
]


@pytest.mark.parametrize("contents, message", [case[1:] for case in MALFORMED], ids=[case[0] for case in MALFORMED])
def test_malformed_file_is_refused(module_file, tmp_path, contents, message):
    bad = tmp_path / "bad.ply"
    bad.write_bytes(contents)
    good = tmp_path / "good.ply"
    write_ply(good, POINTS)
    run = run_script(module_file, bad, good, "--voxel", "0.1")
    assert run.returncode == 2, run.stdout + run.stderr
    assert run.stdout == ""
    lines = run.stderr.splitlines()
    assert len(lines) == 1 and str(bad) in lines[0] and message in lines[0], run.stderr


def test_missing_target_bad_arguments_and_a_failed_registration_are_refused(module_file, tmp_path):
    good = tmp_path / "good.ply"
    write_ply(good, POINTS)
    truth = tmp_path / "truth.txt"
    truth.write_text("1 0 0 0\n0 1 0 0\n0 0 1 0\n")
    for args, message in (((good, tmp_path / "absent.ply"), "absent.ply: cannot read"),
                          ((good, good, "--truth", truth), "16 finite numbers"),
                          ((good, good, "--voxel", "0"), "voxel size"),
                          # Three points give compute() far too few candidates: its RuntimeError.
                          ((good, good, "--voxel", "0.1"), "register_scans: Graph must have at least 30 vertices.")):
        run = run_script(module_file, *args)
        assert run.returncode == 2 and run.stdout == "", run.stdout + run.stderr
        assert len(run.stderr.splitlines()) == 1 and message in run.stderr, run.stderr


@pytest.fixture(scope="module")
def scene_files(tmp_path_factory):
    """The seeded scene as an ASCII float source, a binary double target with extra properties on
    both sides of x, y, z, and its ground truth."""
    folder = tmp_path_factory.mktemp("scene")
    scene = make_scene(seed=2, grid=30)
    source, target, truth = folder / "source.ply", folder / "target.ply", folder / "truth.txt"
    write_ply(source, scene.source, "ascii", "float")
    write_ply(target, scene.target, "binary_little_endian", "double", before=("intensity",), after=("red",))
    np.savetxt(truth, scene.truth)
    return source, target, truth


SPACING = 2.0 / 29   # the scene's grid spacing; a voxel grid this fine keeps about every point


def printed_values(stdout):
    return dict(line.split(": ", 1) for line in stdout.splitlines() if ": " in line)


def test_registers_scene_from_ply_files(module_file, scene_files):
    source, target, truth = scene_files
    run = run_script(module_file, source, target, "--voxel", SPACING, "--truth", truth)
    assert run.returncode == 0, run.stdout + run.stderr
    assert "estimated transformation:" in run.stdout
    values = printed_values(run.stdout)
    for label in ("fitness", "inlier RMSE", "time"):
        assert label in values
    assert float(values["rotation error"].removesuffix(" deg")) < 2.0
    assert values["translation error"].endswith(" m")
    assert float(values["translation error"].removesuffix(" m")) < SPACING
    assert values["own pose of the maximum clique"].endswith(" m")


def test_time_out_keeps_the_best_clique_found(module_file, scene_files):
    # A limit of 0 ends the search at its first check, after 100 steps: well before the maximum
    # clique of this scene, yet after the first cliques were evaluated.
    source, target, truth = scene_files
    run = run_script(module_file, source, target, "--voxel", SPACING, "--truth", truth, "--time-limit", 0)
    assert run.returncode == 1, run.stdout + run.stderr
    assert "timed out" in run.stderr and len(run.stderr.splitlines()) == 1
    values = printed_values(run.stdout)
    assert "own pose of the largest clique found" in values
    assert int(values["fitness"]) > 0 and float(values["rotation error"].removesuffix(" deg")) < 2.0
