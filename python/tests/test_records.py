"""Parameter records, the correspondence record and RegistrationResult: defaults, conversions, copies."""
import numpy as np
import pytest

import vardok_pybind as vp

FLOAT_MAX = float(np.finfo(np.float32).max)


def fields(record, names):
    return tuple(getattr(record, name) for name in names)


def test_correspondence_defaults_and_fields():
    c = vp.Correspondence()
    assert fields(c, ["index_query", "index_match", "distance"]) == (0, -1, FLOAT_MAX)
    c.index_query, c.index_match, c.distance = 4, 7, 0.1
    assert fields(c, ["index_query", "index_match"]) == (4, 7)
    assert c.distance == float(np.float32(0.1))   # stored at single precision
    with pytest.raises(TypeError):
        c.index_query = 2**31
    assert c.index_query == 4


GRAPH_FIELDS = ["knn", "edge_threshold", "rejection_threshold", "vertex_ratio", "mutual_correspondences",
                "use_features", "use_keypoints", "order_vertices", "ascending_order", "allow_small_graphs",
                "minimum_number_vertices", "weight_mode"]
CLIQUE_FIELDS = ["algorithm", "ordering", "amts", "time_limit", "time_limit_heur", "verbose", "log_path"]


def test_parameter_defaults():
    graph = fields(vp.GraphParameters(), GRAPH_FIELDS)
    assert graph == (3, pytest.approx(0.05), pytest.approx(0.1), 2.0, False, True, False, False, False, False, 30,
                     vp.FeatureDistance)
    assert fields(vp.CliqueParameters(), CLIQUE_FIELDS) == (2, 0, 0, 10.0, 1.0, False, "")


def test_use_callback_is_not_reachable():
    params = vp.CliqueParameters()
    assert not hasattr(params, "use_callback")
    with pytest.raises(AttributeError):
        params.use_callback = False


@pytest.mark.parametrize(
    "record, field, value, stored",
    [
        (vp.GraphParameters, "edge_threshold", 1, 1.0),
        (vp.GraphParameters, "knn", np.int64(5), 5),
        (vp.GraphParameters, "knn", True, 1),
        (vp.GraphParameters, "use_features", None, False),
        (vp.GraphParameters, "use_keypoints", np.bool_(True), True),
        (vp.GraphParameters, "mutual_correspondences", 2, True),
        (vp.GraphParameters, "weight_mode", vp.CosineSimilarity, vp.CosineSimilarity),
        (vp.CliqueParameters, "time_limit", 0.1, float(np.float32(0.1))),
        (vp.CliqueParameters, "log_path", b"stats.log", "stats.log"),
        (vp.CliqueParameters, "log_path", "stätistik.log", "stätistik.log"),
    ],
)
def test_property_writes_convert(record, field, value, stored):
    params = record()
    setattr(params, field, value)
    assert getattr(params, field) == stored


@pytest.mark.parametrize(
    "record, field, value",
    [
        (vp.GraphParameters, "knn", 2.5),
        (vp.GraphParameters, "knn", np.float64(2.0)),
        (vp.GraphParameters, "minimum_number_vertices", 2**31),
        (vp.GraphParameters, "minimum_number_vertices", "3"),
        (vp.GraphParameters, "edge_threshold", None),
        (vp.GraphParameters, "edge_threshold", 10**400),
        (vp.GraphParameters, "use_features", "yes"),
        (vp.GraphParameters, "use_features", []),
        (vp.GraphParameters, "weight_mode", 1),
        (vp.GraphParameters, "weight_mode", None),
        (vp.CliqueParameters, "algorithm", None),
        (vp.CliqueParameters, "log_path", None),
    ],
)
def test_property_writes_refuse_and_keep_the_field(record, field, value):
    params = record()
    before = getattr(params, field)
    with pytest.raises(TypeError):
        setattr(params, field, value)
    assert getattr(params, field) == before


def test_weight_mode_reads_are_copies():
    params = vp.GraphParameters()
    first, second = params.weight_mode, params.weight_mode
    assert first == second == vp.FeatureDistance
    assert first is not second and first is not vp.FeatureDistance
    params.weight_mode = vp.CosineSimilarity
    assert first == vp.FeatureDistance
    params.weight_mode = vp.WeightMode(5)    # stored as it is; the generator refuses it later
    assert params.weight_mode.value == 5


def test_log_path_keeps_bytes_that_are_not_utf8():
    params = vp.CliqueParameters()
    params.log_path = b"\xff.log"
    with pytest.raises(UnicodeDecodeError):
        params.log_path


def test_registration_result_defaults():
    result = vp.RegistrationResult()
    assert np.array_equal(result.getTransformation(), np.eye(4))
    assert (result.getInlierRmse(), result.getFitness(), result.getNumberCorrespondences()) == (0.0, 0, 0)
    assert result.getCliqueVertices() == []
    assert len(result.getCliqueMatchSet()) == 0


def test_registration_result_transformation_round_trip():
    result = vp.RegistrationResult()
    matrix = np.arange(16).reshape(4, 4)              # integers are converted to float32
    result.setTransformation(transformation=matrix)
    got = result.getTransformation()
    assert got.dtype == np.float32 and got.shape == (4, 4)
    assert got.flags.f_contiguous and got.flags.writeable
    assert np.array_equal(got, matrix)
    got[0, 0] = 99.0
    assert result.getTransformation()[0, 0] == 0.0   # a copy
    result.setTransformation(matrix.T)                # a strided view gives the matrix it shows
    assert np.array_equal(result.getTransformation(), matrix.T)


@pytest.mark.parametrize("bad", [np.zeros(16), np.zeros((3, 3)), np.zeros((4, 4, 1)), np.float32(1.0), "eye", None])
def test_registration_result_refuses_other_shapes(bad):
    with pytest.raises(TypeError):
        vp.RegistrationResult().setTransformation(bad)


@pytest.mark.parametrize(
    "make",
    [list, tuple, lambda v: range(v[0], v[-1] - 1, -1), lambda v: (x for x in v), np.array, set],
    ids=["list", "tuple", "range", "generator", "ndarray", "set"],
)
def test_set_clique_vertex_takes_any_sequence_or_collection(make):
    vertices = [3, 2, 1]
    result = vp.RegistrationResult()
    result.setCliqueVertex(clique_vertices=make(vertices))
    got = result.getCliqueVertices()
    assert sorted(got) == sorted(vertices)      # a set has its own order
    got.append(42)
    assert 42 not in result.getCliqueVertices()


@pytest.mark.parametrize("bad", ["123", b"12", [1.0], [2**31], [-(2**31) - 1], {1: 2}, None, 5])
def test_set_clique_vertex_refuses(bad):
    result = vp.RegistrationResult()
    result.setCliqueVertex([7])
    with pytest.raises(TypeError):
        result.setCliqueVertex(bad)
    assert result.getCliqueVertices() == [7]


@pytest.mark.parametrize("value, stored", [(True, 1), (np.int64(3), 3), (-(2**31), -(2**31))])
def test_set_fitness_converts(value, stored):
    result = vp.RegistrationResult()
    result.setFitness(value)
    result.setNumberCorrespondences(number_correspondences=value)
    assert result.getFitness() == result.getNumberCorrespondences() == stored


@pytest.mark.parametrize("bad", [3.0, "3", None, 2**31])
def test_set_fitness_refuses(bad):
    with pytest.raises(TypeError):
        vp.RegistrationResult().setFitness(bad)


def test_clique_match_set_is_appended_by_copy():
    result = vp.RegistrationResult()
    c = vp.Correspondence()
    c.index_query, c.index_match, c.distance = 1, 2, 0.25
    result.addCliqueMatchSet(correspondence=c)
    result.addCliqueMatchSet(c)
    c.index_query = 9
    result.setInlierRmse(inlier_rmse=0.5)
    matches = result.getCliqueMatchSet()
    assert [(m.index_query, m.index_match, m.distance) for m in matches] == [(1, 2, 0.25)] * 2
    assert result.getNumberCorrespondences() == 0      # independent of the match set
    assert result.getInlierRmse() == 0.5
    matches.clear()
    matches_again = result.getCliqueMatchSet()
    assert len(matches_again) == 2
    with pytest.raises(TypeError):
        result.addCliqueMatchSet(None)
