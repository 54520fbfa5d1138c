"""Solvers: construction, input refusals, array conversions, the end-to-end registration and the
pipeline's failure paths as Python sees them."""
import gc
import os
import re
import textwrap

import numpy as np
import pytest

import vardok_pybind as vp
from scenes import load_scene, make_scene, registration_params

# setGraphParameters order: rejection, ratio, edge, knn, mutual, order, ascending, keypoints, features, small
REGISTERING = (100.0, 2.0, 0.05, 3, True, False, False, False, True, False)


def components():
    return vp.ISSKeypointDetector(), vp.FPFHFeatureExtractor(), vp.SimpleGraphGenerator(), vp.DefaultCliqueSolver()


def assembled(clique_solver=None):
    detector, extractor, generator, solver = components()
    registration = vp.SimpleSolver(detector, extractor, generator, clique_solver or solver)
    registration.setGraphParameters(*REGISTERING)
    return registration


def registering(scene, name="default", clique_params=None):
    solver = vp.createSolver(name, registration_params(vp), clique_params or vp.CliqueParameters())
    load_scene(solver, scene)
    return solver


def test_create_solver_kinds():
    assert type(vp.createSolver()) is vp.SimpleSolver
    assert type(vp.createSolver(name="weighted")) is vp.WeightedSolver
    assert type(vp.createSolver(b"weighted")) is vp.WeightedSolver      # bytes count as text
    assert type(vp.createSolver("default", graph_params=vp.GraphParameters(),
                                clique_params=vp.CliqueParameters())) is vp.SimpleSolver


@pytest.mark.parametrize("name", ["Default", "default ", "", "simple", " weighted"])
def test_create_solver_refuses_other_names(name):
    with pytest.raises(ValueError) as refusal:
        vp.createSolver(name)
    assert str(refusal.value) == "Unknown solver name: " + name


@pytest.mark.parametrize(
    "args", [(None,), ("default", None), ("default", vp.GraphParameters(), None),
             ("default", vp.CliqueParameters()), (1,)]
)
def test_create_solver_refuses_wrong_types(args):
    with pytest.raises(TypeError):
        vp.createSolver(*args)


@pytest.mark.parametrize(
    "nones, message",
    [
        ((0, 1, 2, 3), "Keypoint detector cannot be null."),
        ((1, 3), "Feature extractor cannot be null."),
        ((2,), "Graph generator cannot be null."),
        ((3,), "Clique solver cannot be null."),
    ],
)
def test_simple_solver_refuses_missing_components(nones, message):
    args = [None if i in nones else c for i, c in enumerate(components())]
    with pytest.raises(ValueError) as refusal:
        vp.SimpleSolver(*args)
    assert str(refusal.value) == message


def test_simple_solver_refuses_components_of_the_wrong_class():
    detector, extractor, generator, solver = components()
    with pytest.raises(TypeError):
        vp.SimpleSolver(extractor, extractor, generator, solver)
    with pytest.raises(TypeError):
        vp.SimpleSolver(keypoint_detector=detector, feature_extractor=extractor, graph_generator=generator)


@pytest.mark.parametrize("args", [components(), (None,) * 4, ()])
def test_weighted_solver_cannot_be_constructed(args):
    with pytest.raises(TypeError):
        vp.WeightedSolver(*args)


@pytest.mark.parametrize(
    "call",
    [
        lambda: vp.SimpleGraphGenerator().generate(None, None, None, None, vp.CorrespondenceVector()),
        lambda: vp.SimpleGraphGenerator().generate(),
        lambda: vp.DefaultCliqueSolver().solve(None),
        lambda: vp.DefaultCliqueSolver().solve([[0, 1], [1, 0]]),
        lambda: vp.SimpleSolver.compute(vp.createSolver("weighted")),
        lambda: vp.createSolver().setSourceCloud(np.zeros((5, 3))[None]),
    ],
)
def test_calls_that_cannot_convert_raise_type_error(call):
    with pytest.raises(TypeError):
        call()


def test_unnamed_parameters_refuse_keywords():
    solver = vp.createSolver()
    with pytest.raises(TypeError):
        solver.setSourceCloud(cloud=np.zeros((5, 3)))
    with pytest.raises(TypeError):
        solver.setGraphParameters(*REGISTERING[:9])


@pytest.mark.parametrize(
    "method, array, message",
    [
        ("setSourceCloud", np.zeros((0, 3)), "Source cloud must have at least 3 columns (x, y, z)."),
        ("setTargetCloud", np.zeros(5), "Target cloud must have at least 3 columns (x, y, z)."),
        ("setSourceNormals", np.zeros((4, 2)),
         "Source normals must have at least 3 columns (normal_x, normal_y, normal_z)."),
        ("setTargetNormals", np.zeros((0, 5)),
         "Target normals must have at least 3 columns (normal_x, normal_y, normal_z)."),
        ("setSourceKeypoints", [[1.0, 2.0]], "Source keypoints must have at least 3 columns (x, y, z)."),
        ("setTargetKeypoints", np.zeros((0, 3)), "Target keypoints must have at least 3 columns (x, y, z)."),
        ("setSourceFeatures", np.zeros((0, 33)), "Source features must have at least 1 column (descriptor)."),
        ("setTargetFeatures", np.zeros((3, 0)), "Target features must have at least 1 column (descriptor)."),
        # coordinates that would end the process inside PCL's search trees
        ("setSourceCloud", [[0, 0, 0], [1, np.nan, 0]],
         "Source cloud must have finite x, y, z: row 1, column 1 is nan."),
        ("setTargetCloud", [[np.inf, 0, 0]], "Target cloud must have finite x, y, z: row 0, column 0 is inf."),
        ("setSourceKeypoints", [[0, 0, -np.inf]],
         "Source keypoints must have finite x, y, z: row 0, column 2 is -inf."),
        ("setTargetKeypoints", [[0, 0, 0], [0, 0, 0], [0, np.nan, 0]],
         "Target keypoints must have finite x, y, z: row 2, column 1 is nan."),
    ],
)
@pytest.mark.parametrize("kind", ["default", "weighted"])
def test_setters_refuse_bad_matrices(kind, method, array, message):
    with pytest.raises(ValueError) as refusal:
        getattr(vp.createSolver(kind), method)(array)
    assert str(refusal.value) == message


@pytest.mark.parametrize(
    "value, message",
    [
        (0.0, "Source cloud resolution must be positive."),
        (-1.0, "Source cloud resolution must be positive."),
        (-np.inf, "Source cloud resolution must be positive."),
        (np.nan, "Source cloud resolution must be positive."),
        (np.inf, "Source cloud resolution must be at most 3.40282e+38 (single precision), got inf."),
        (1e300, "Source cloud resolution must be at most 3.40282e+38 (single precision), got 1e+300."),
    ],
)
@pytest.mark.parametrize("kind", ["default", "weighted"])
def test_resolutions_must_be_positive_and_finite(kind, value, message):
    with pytest.raises(ValueError) as refusal:
        vp.createSolver(kind).setSourceCloudResolution(value)
    assert str(refusal.value) == message
    with pytest.raises(ValueError) as refusal:
        vp.createSolver(kind).setTargetCloudResolution(value)
    assert str(refusal.value) == message.replace("Source", "Target")


def test_features_wider_than_the_descriptor_are_refused():
    with pytest.raises(ValueError) as refusal:
        vp.createSolver().setSourceFeatures(np.zeros((2, 34)))
    assert str(refusal.value) == "Source features must have at most 33 columns (descriptor), got 34."


@pytest.mark.parametrize("bad", [np.float32(1.0), np.zeros((2, 3, 3)), "abc", None, [[1, 2, 3], [4, 5]],
                                 np.array([["a", "b", "c"]])])
def test_matrices_numpy_cannot_give_are_type_errors(bad):
    with pytest.raises(TypeError):
        vp.createSolver().setSourceCloud(bad)


def test_matrices_too_large_for_memory_raise_memory_error():
    # A broadcast view needs no memory; the matrix it describes (384 TB) cannot exist.
    with pytest.raises(MemoryError):
        vp.createSolver().setSourceCloud(np.broadcast_to(np.float32(0.0), (2**45, 3)))


@pytest.mark.parametrize("kind", ["default", "weighted"])
def test_accepted_matrix_forms_and_unused_values(kind, tmp_path):
    solver = vp.createSolver(kind)
    solver.setSourceCloud(np.zeros((3, 7))[:, ::2])                # strided view
    solver.setTargetCloud(np.arange(12, dtype=np.int32).reshape(3, 4).T[:, :3])
    solver.setTargetCloud(np.ones((2, 3), dtype=bool))
    solver.setSourceCloud(np.array([[0, 0, 0, np.nan]]))          # columns after z are ignored
    solver.setSourceNormals(np.full((2, 3), np.nan))              # PCL marks unknown normals by NaN
    solver.setSourceFeatures(np.full((2, 33), np.nan))
    solver.setTargetFeatures(np.ones((2, 10)))                    # missing bins are 0
    solver.setSourceKeypoints(np.zeros((1, 3)))
    solver.setTargetKeypoints(np.zeros((2, 4)))
    solver.setSourceCloudResolution(0.01)
    solver.setTargetCloudResolution(np.float32(2))
    solver.setGraphParameters(*REGISTERING)
    (tmp_path / "empty.conf").write_text("")
    solver.setLogConf(str(tmp_path / "empty.conf"))               # the library's defaults throughout


@pytest.mark.parametrize("kind", ["default", "weighted"])
def test_getters_before_compute(kind):
    solver = vp.createSolver(kind)
    for pairs in (solver.getCorrespondences(), solver.getInlierCorrespondences()):
        assert pairs.shape == (0, 2) and pairs.dtype == np.int32 and pairs.flags.f_contiguous
    for column in (solver.getVertexQueryIndex(), solver.getVertexMatchIndex(), solver.getQueryIndex(),
                   solver.getMatchIndex()):
        assert column.shape == (0, 1) and column.dtype == np.float32 and column.flags.writeable
    vertices = solver.getVertex()
    assert len(vertices) == 0 and solver.getVertex() is vertices
    for getter in (solver.getRegistrationResult, solver.getRegistrationResults):
        with pytest.raises(RuntimeError) as refusal:
            getter()
        assert str(refusal.value) == "No registration results available. Run compute() first."


def test_compute_without_clouds():
    with pytest.raises(RuntimeError) as refusal:
        vp.createSolver().compute()
    assert str(refusal.value) == "Source and target clouds must be set before computing normals."


def test_registration_end_to_end(scene, capfd):
    solver = registering(scene)
    result = solver.compute()
    out = capfd.readouterr().out
    for line in ("SETUP FINISHED", "RUNNING CLQ",
                 "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND",
                 "time of last incumbent: "):
        assert line in out

    transformation = result.getTransformation()
    assert np.abs(transformation - scene.truth).max() < 0.03
    assert result.getFitness() > len(scene.target) // 2
    assert 0.0 < result.getInlierRmse() < 0.01
    assert result.getNumberCorrespondences() == len(result.getCliqueMatchSet()) > 0

    candidates = solver.getCorrespondences()
    inliers = solver.getInlierCorrespondences()
    clique = result.getCliqueVertices()
    assert candidates.shape == (len(solver.getVertex()), 2)
    assert np.array_equal(inliers, candidates[clique])
    assert np.array_equal(solver.getVertexQueryIndex()[:, 0], candidates[:, 0])
    assert np.array_equal(solver.getVertexMatchIndex()[:, 0], candidates[:, 1])
    assert np.array_equal(solver.getQueryIndex()[:, 0], inliers[:, 0])
    assert np.array_equal(solver.getMatchIndex()[:, 0], inliers[:, 1])
    for array, dtype, columns in ((candidates, np.int32, 2), (inliers, np.int32, 2),
                                  (solver.getQueryIndex(), np.float32, 1), (transformation, np.float32, 4)):
        assert array.dtype == dtype and array.shape[1] == columns
        assert array.flags.f_contiguous and array.flags.writeable

    results = solver.getRegistrationResults()
    assert max(r.getFitness() for r in results) == result.getFitness()
    result.setFitness(-1)
    results[0].setFitness(-1)
    assert solver.getRegistrationResult().getFitness() > 0
    assert solver.getRegistrationResults()[0].getFitness() != -1

    with pytest.raises(ValueError) as refusal:
        solver.compute()
    assert str(refusal.value) == "Vertices should be empty when generating a new graph."


def distinct_descriptors(count, rng):
    """Descriptors far apart from one another: matching by them finds exactly the pairs that share one."""
    return rng.uniform(0.0, 100.0, (count, 33)).astype(np.float32)


@pytest.mark.parametrize("kind", ["default", "weighted"])
@pytest.mark.parametrize("keypoints", [False, True])
def test_preset_inputs_are_used(scene, kind, keypoints):
    rng = np.random.default_rng(5)
    # Every second target point, and its source point, as keypoints; else the whole clouds.
    target_rows = np.arange(0, len(scene.target), 2) if keypoints else np.arange(len(scene.target))
    source_rows = scene.kept[target_rows] if keypoints else np.arange(len(scene.source))
    features = distinct_descriptors(len(source_rows), rng)
    source_of = {int(r): i for i, r in enumerate(source_rows)}
    target_features = features[[source_of[int(scene.kept[r])] for r in target_rows]]

    solver = vp.createSolver(kind, registration_params(vp))
    load_scene(solver, scene)
    solver.setGraphParameters(0.5, 2.0, 0.05, 3, True, False, False, keypoints, True, False)
    solver.setSourceNormals(np.tile([0.0, 0.0, 1.0], (len(scene.source), 1)))   # unused: features are preset
    solver.setTargetNormals(np.tile([0.0, 0.0, 1.0], (len(scene.target), 1)))
    if keypoints:
        solver.setSourceKeypoints(scene.source[source_rows])
        solver.setTargetKeypoints(scene.target[target_rows])
    solver.setSourceFeatures(features)
    solver.setTargetFeatures(target_features)
    # The earliest clique that reaches the best fitness wins, so the estimate rests on a few pairs.
    assert np.abs(solver.compute().getTransformation() - scene.truth).max() < 0.05
    pairs = solver.getCorrespondences()
    assert len(pairs) == len(target_rows)
    assert np.array_equal(source_rows[pairs[:, 0]], scene.kept[target_rows[pairs[:, 1]]])


def test_array_forms_and_copies_give_the_same_registration(scene):
    reference = registering(scene).compute().getTransformation()
    source = np.ascontiguousarray(scene.source.T)   # (3, n): its transposed view shows the cloud
    solver = vp.createSolver("default", registration_params(vp))
    solver.setSourceCloud(source.T)
    solver.setTargetCloud(scene.target.astype(np.float64).tolist())
    solver.setSourceCloudResolution(scene.resolution)
    solver.setTargetCloudResolution(scene.resolution)
    source[:] = np.nan                              # would end the process if the solver still read it
    assert np.array_equal(solver.compute().getTransformation(), reference)


def test_parameter_records_are_copied(scene):
    params = registration_params(vp)
    solver = vp.createSolver("default", params)
    params.knn = 0                          # the generator would refuse this
    params.rejection_threshold = 0.0
    load_scene(solver, scene)
    assert solver.compute().getFitness() > 0


def test_solver_from_components(scene):
    solver = assembled()
    gc.collect()                            # the solver alone keeps its components alive
    load_scene(solver, scene)
    assert solver.compute().getFitness() > 0


def test_candidates_appended_before_compute_are_refused(scene):
    solver = registering(scene)
    solver.getVertex().append(vp.Correspondence())
    with pytest.raises(ValueError) as refusal:
        solver.compute()
    assert str(refusal.value) == "Vertices should be empty when generating a new graph."


def test_candidate_list_outlives_the_solver(scene):
    solver = registering(scene)
    solver.compute()
    vertices = solver.getVertex()
    first = vertices[0]
    expected = (first.index_query, first.index_match)
    count = len(vertices)
    del solver
    gc.collect()
    assert len(vertices) == count and (first.index_query, first.index_match) == expected


def test_element_of_the_live_list_survives_the_run_filling_it(scene):
    solver = registering(scene)
    vertices = solver.getVertex()
    vertices.append(vp.Correspondence())
    taken = vertices[0]
    vertices.pop()
    solver.compute()                        # fills the same list from empty
    assert (taken.index_query, taken.index_match) == (0, -1)
    assert len(vertices) > 0 and vertices[0] is not taken


def test_invalid_weight_mode_is_refused_by_the_generator(scene):
    params = registration_params(vp)
    params.weight_mode = vp.WeightMode(5)
    solver = vp.createSolver("default", params)
    load_scene(solver, scene)
    with pytest.raises(ValueError) as refusal:
        solver.compute()
    assert str(refusal.value) == "Invalid weight mode specified."


@pytest.mark.parametrize("algorithm", [1, 2, 3, 4])
def test_weighted_solver_registers_the_scene(scene, algorithm, capfd):
    params = vp.CliqueParameters()
    params.algorithm = algorithm
    params.verbose = True
    solver = vp.createSolver("weighted", registration_params(vp), params)
    load_scene(solver, scene)
    result = solver.compute()
    assert np.abs(result.getTransformation() - scene.truth).max() < 0.05
    assert result.getFitness() > 0
    out = capfd.readouterr().out
    assert "starting the weighted clique solver...runCLQ::cliqueVW()" in out
    assert "\tomega:" in out


@pytest.mark.parametrize(
    "field, value, line",
    [("algorithm", 5, "unknown algorithm number"), ("ordering", 4, "unknown ordering strategy"),
     ("amts", 2, "unknown AMTS strategy")],
)
def test_weighted_solver_refuses_bad_numbers_with_a_failed_solve(scene, field, value, line, capfd):
    params = vp.CliqueParameters()
    setattr(params, field, value)
    solver = vp.createSolver("weighted", registration_params(vp), params)
    load_scene(solver, scene)
    with pytest.raises(RuntimeError) as refusal:
        solver.compute()
    assert str(refusal.value) == "Clique solver did not find an optimal solution."
    assert line in capfd.readouterr().out


@pytest.mark.parametrize(
    "settings, error, message, line",
    [
        ({"algorithm": 4}, ValueError, "Invalid algorithm number", "unknown algorithm number, exiting...."),
        ({"algorithm": 9, "ordering": 9}, ValueError, "Invalid ordering strategy",
         "unknown ordering strategy, please select 1-RLF, 2-DEG or 3-RLF_COND...exiting"),
        ({"amts": 2}, ValueError, "Invalid AMTS strategy",
         "unknown AMTS strategy, please select 1-ON or 0-OFF...exiting"),
    ],
)
def test_clique_parameter_failures(scene, capfd, settings, error, message, line):
    params = vp.CliqueParameters()
    for field, value in settings.items():
        setattr(params, field, value)
    solver = registering(scene, clique_params=params)
    with pytest.raises(error) as refusal:
        solver.compute()
    assert str(refusal.value) == message
    if line:
        assert line in capfd.readouterr().out


@pytest.mark.parametrize("algorithm, variant", [(1, "TEST_ALL_SINGLE_VERTEX_ATTEMPT"),
                                                (3, "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER")])
def test_other_search_variants_register(scene, capfd, algorithm, variant):
    default = registering(scene)
    default.compute()
    omega = max(len(r.getCliqueVertices()) for r in default.getRegistrationResults())
    capfd.readouterr()

    params = vp.CliqueParameters()
    params.algorithm = algorithm
    solver = registering(scene, clique_params=params)
    result = solver.compute()
    lines = [re.sub(r"\x1b\[[0-9;]*m", "", line).strip() for line in capfd.readouterr().out.splitlines()]
    assert variant in lines
    assert np.abs(result.getTransformation() - scene.truth).max() < 0.03
    # Only the final clique is evaluated, and it is as large as the default's largest.
    results = solver.getRegistrationResults()
    assert len(results) == 1
    assert len(result.getCliqueVertices()) == omega


@pytest.mark.parametrize("amts", [0, 1])
@pytest.mark.parametrize("algorithm", [1, 2, 3, 4])
def test_weighted_solver_leaves_out_candidates_of_opposed_descriptors(algorithm, amts):
    """Signed descriptors under CosineSimilarity: a candidate whose descriptors point opposite ways
    weighs -1000 and can only make a clique lighter. Seven points, kept in place; each target point
    matches its own source point (the descriptors have disjoint supports, and the opposed one is
    short, so that its own source is still the nearest), and every pair of candidates is
    consistent: the heaviest clique is the six candidates of weight 1000 (6000), not all seven (5000)."""
    points = np.array([[0, 0, 3], [1, 0, 3], [0, 1, 3], [1, 1, 3.5], [0.5, 0.3, 4], [0.2, 0.8, 3.2],
                       [0.9, 0.6, 3.7]], dtype=np.float32)
    rng = np.random.default_rng(11)
    source = np.zeros((len(points), 33), np.float32)
    for i in range(len(points)):
        source[i, 4 * i:4 * i + 4] = rng.uniform(10.0, 20.0, 4)
    opposed = [2]
    source[opposed] *= 0.02
    target = source.copy()
    target[opposed] *= -1.0

    graph = vp.GraphParameters()
    graph.weight_mode = vp.CosineSimilarity
    graph.minimum_number_vertices = 3
    params = vp.CliqueParameters()
    params.algorithm = algorithm
    params.amts = amts
    params.time_limit_heur = 0.05
    solver = vp.createSolver("weighted", graph, params)
    for side, cloud in (("Source", points), ("Target", points)):
        getattr(solver, f"set{side}Cloud")(cloud)
        getattr(solver, f"set{side}CloudResolution")(0.1)
        getattr(solver, f"set{side}Keypoints")(cloud)
    solver.setGraphParameters(100.0, 2.0, 0.05, 1, False, False, False, True, True, False)
    solver.setSourceFeatures(source)
    solver.setTargetFeatures(target)
    solver.compute()

    weights = {(c.index_query, c.index_match): c.distance for c in solver.getVertex()}
    assert weights == {(i, i): (-1000.0 if i in opposed else 1000.0) for i in range(len(points))}
    final = solver.getRegistrationResults()[-1].getCliqueVertices()   # the search's answer
    assert sorted(final) == [i for i in range(len(points)) if i not in opposed]


@pytest.fixture(scope="module")
def scene_omega(scene):
    """Size of a maximum clique of the scene's correspondence graph: the solver's final clique is
    the last one evaluated."""
    solver = registering(scene)
    solver.compute()
    return len(solver.getRegistrationResults()[-1].getCliqueVertices())


@pytest.mark.parametrize("amts", [0, 1])
@pytest.mark.parametrize("ordering", [0, 1, 2, 3, 4])
def test_every_ordering_and_tabu_option_registers_with_a_maximum_clique(scene, scene_omega, ordering, amts):
    params = vp.CliqueParameters()
    params.ordering = ordering
    params.amts = amts
    params.time_limit_heur = 0.05
    solver = registering(scene, clique_params=params)
    result = solver.compute()
    assert result.getFitness() > len(scene.target) // 2
    final = solver.getRegistrationResults()[-1].getCliqueVertices()
    assert len(final) == scene_omega
    candidates = solver.getCorrespondences()
    # a clique of candidates: no source point and no target point is used twice
    assert len(set(candidates[final, 0])) == len(set(candidates[final, 1])) == scene_omega


def test_verbose_report_and_statistics_log(scene, capfd, tmp_path):
    params = vp.CliqueParameters()
    params.verbose = True
    params.log_path = str(tmp_path / "stats.log")
    for _ in range(2):
        registering(scene, clique_params=params).compute()
    out = capfd.readouterr().out
    assert "starting the clique solver...runCLQ::clique()" in out and "*" * 28 in out
    assert len((tmp_path / "stats.log").read_text().splitlines()) == 2
    params.log_path = str(tmp_path / "missing" / "stats.log")
    registering(scene, clique_params=params).compute()
    assert "cannot open log file- runCLQ::clique(...)" in capfd.readouterr().out


def test_graph_parameters_that_give_no_graph(scene):
    solver = registering(scene)
    solver.setGraphParameters(100.0, 2.0, 1e-30, 3, True, False, False, False, True, False)
    with pytest.raises(RuntimeError) as refusal:
        solver.compute()
    assert str(refusal.value) == "Graph has no edges. Ensure that keypoints and features are set correctly."
    solver = registering(scene)
    solver.setGraphParameters(0.0, 2.0, 0.05, 3, True, False, False, False, True, True)
    with pytest.raises(RuntimeError) as refusal:
        solver.compute()
    assert str(refusal.value) == "Graph has no vertices. Ensure that keypoints and features are set correctly."


def test_shared_clique_solver_reports_to_the_registration_that_runs(scene):
    shared = vp.DefaultCliqueSolver()
    first = assembled(shared)
    second = assembled(shared)              # constructed last: its evaluation is the installed one
    load_scene(first, scene)
    first.compute()
    with pytest.raises(RuntimeError):
        second.getRegistrationResults()
    evaluated = len(first.getRegistrationResults())

    other = make_scene(seed=3)
    load_scene(second, other)
    assert np.abs(second.compute().getTransformation() - other.truth).max() < 0.05
    assert len(first.getRegistrationResults()) == evaluated


@pytest.mark.parametrize("dropped", ["first", "second"])
def test_shared_clique_solver_never_calls_a_destroyed_registration(scene, dropped):
    shared = vp.DefaultCliqueSolver()
    solvers = {"first": assembled(shared), "second": assembled(shared)}
    del solvers[dropped]
    gc.collect()
    (survivor,) = solvers.values()
    load_scene(survivor, scene)
    assert survivor.compute().getFitness() > 0
    late = assembled(shared)                # a new registration on the same solver works as well
    load_scene(late, scene)
    assert late.compute().getFitness() > 0


def test_set_log_conf(tmp_path, capfd):
    conf = tmp_path / "quiet.conf"
    conf.write_text("* GLOBAL:\n    ENABLED = false\n")
    solver = vp.createSolver()
    solver.setLogConf(log_conf_path=str(conf))
    solver.setSourceCloud(np.zeros((3, 3)))
    assert "Source cloud set with" not in capfd.readouterr().out
    (tmp_path / "empty.conf").write_text("")
    solver.setLogConf(str(tmp_path / "empty.conf"))       # the library's defaults for what it leaves out
    solver.setSourceCloud(np.zeros((3, 3)))
    assert "Source cloud set with 3 points." in capfd.readouterr().out


@pytest.mark.parametrize("kind", ["device", "folder", "fifo"])
def test_set_log_conf_reads_only_regular_files(kind, tmp_path):
    # Reading a FIFO or a device would block or never end.
    path = {"device": "/dev/null", "folder": str(tmp_path), "fifo": str(tmp_path / "conf.fifo")}[kind]
    if kind == "fifo":
        os.mkfifo(path)
    with pytest.raises(ValueError) as refusal:
        vp.createSolver().setLogConf(path)
    assert str(refusal.value) == (f"setLogConf: '{path}' is not a regular file; give the path of an "
                                  "easylogging++ configuration file.")


def test_failures_neither_end_the_process_nor_read_standard_input(run_python):
    script = textwrap.dedent("""
        import sys
        import vardok_pybind as vp
        from scenes import load_scene, make_scene, registration_params
        scene = make_scene(seed=1)
        for field, value in (("algorithm", 7), ("amts", 2), ("ordering", 5), ("time_limit", -1.0)):
            params = vp.CliqueParameters()
            setattr(params, field, value)
            solver = vp.createSolver("default", registration_params(vp), params)
            load_scene(solver, scene)
            try:
                solver.compute()
            except (ValueError, RuntimeError):
                pass
        solver = vp.createSolver("default", registration_params(vp))
        load_scene(solver, scene)
        solver.compute()
        print("still here", file=sys.stderr)
    """)
    # Standard input stays open and empty: a read would wait until the timeout.
    reader, writer = os.pipe()
    try:
        run = run_python(["-c", script], stdin=reader, timeout=300)
    finally:
        os.close(reader)
        os.close(writer)
    assert run.returncode == 0, run.stderr[-2000:]
    assert run.stderr.endswith("still here\n")
