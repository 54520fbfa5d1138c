"""Module surface: attributes, docstrings, the enumeration, initialisation, cache and reload."""
import importlib
import pathlib
import pickle
import shutil
import subprocess
import sys
import textwrap

import pytest

import vardok_pybind as vp


def docstring(*lines):
    """The module's docstring form: a leading line feed, indented lines, eight closing spaces."""
    return "\n" + "".join(f"{' ' * indent}{text}\n" for indent, text in lines) + " " * 8


MODULE_DOC = docstring(
    (12, "Python binding for robust clique-based registration solver"),
    (12, "-" * 23),
    (0, ""),
    (12, ".. currentmodule:: VarDok"),
    (0, ""),
    (12, ".. autosummary::"),
    (12, ":toctree: _generate"),
    (0, ""),
    (16, "registration"),
)

CREATE_SOLVER_DOC = docstring(
    (12, "Create a registration solver instance."),
    (12, "Args:"),
    (16, 'name (str): Name of the solver to create. Supported: "default", "weighted".'),
    (16, "graph_params (GraphParameters): Parameters for the graph generator."),
    (16, "clique_params (CliqueParameters): Parameters for the clique solver."),
    (12, "Returns:"),
    (16, "Solver: An instance of the specified registration solver."),
)

CLASSES = [
    "CorrespondenceVector", "Correspondence", "IKeypointDetector", "ISSKeypointDetector",
    "IFeatureExtractor", "FPFHFeatureExtractor", "IGraphGenerator", "SimpleGraphGenerator",
    "ICliqueSolver", "DefaultCliqueSolver", "GraphParameters", "CliqueParameters", "WeightMode",
]


def test_attributes_are_set_in_registration_order():
    names = [n for n in vars(vp) if not (n.startswith("__") and n.endswith("__"))]
    assert names == CLASSES + ["FeatureDistance", "CosineSimilarity", "RegistrationResult", "SimpleSolver",
                               "WeightedSolver", "createSolver"]
    assert vp.__version__ == "dev"


def test_module_and_factory_docstrings():
    assert vp.__doc__ == MODULE_DOC
    assert len(MODULE_DOC) == 247
    assert len(CREATE_SOLVER_DOC) == 433
    assert CREATE_SOLVER_DOC in vp.createSolver.__doc__


@pytest.mark.parametrize(
    "name, first, second, length",
    [
        ("GraphParameters", "GraphParameters class", "A class to hold parameters for the graph generator", 106),
        ("CliqueParameters", "CliqueParameters class", "A class to hold parameters for the clique solver", None),
        ("RegistrationResult", "RegistrationResult class",
         "A class to hold the result of a registration computation", None),
        ("SimpleSolver", "SimpleSolver class",
         "A class for robust clique-based registration solver (simple graph)", None),
        ("WeightedSolver", "WeightedSolver class",
         "A class for robust clique-based registration solver (weighted graph)", None),
    ],
)
def test_class_docstrings(name, first, second, length):
    doc = getattr(vp, name).__doc__
    assert doc == docstring((12, first), (12, second))
    assert length is None or len(doc) == length


@pytest.mark.parametrize("name", CLASSES[:10])
def test_other_classes_have_no_docstring(name):
    assert getattr(vp, name).__doc__ is None


@pytest.mark.parametrize("name", ["IKeypointDetector", "IFeatureExtractor", "IGraphGenerator", "ICliqueSolver"])
def test_interface_classes_cannot_be_constructed(name):
    with pytest.raises(TypeError) as refusal:
        getattr(vp, name)()
    assert str(refusal.value) == f"vardok_pybind.{name}: No constructor defined!"


def test_weight_mode_members():
    assert vp.FeatureDistance is vp.WeightMode.FeatureDistance
    assert vp.CosineSimilarity is vp.WeightMode.CosineSimilarity
    assert vp.FeatureDistance != 0 and vp.FeatureDistance.value == 0
    assert int(vp.CosineSimilarity) == 1 and vp.CosineSimilarity.name == "CosineSimilarity"
    made = vp.WeightMode(1)
    assert made == vp.CosineSimilarity and made is not vp.CosineSimilarity
    assert hash(made) == 1
    assert vp.WeightMode(7).name == "???"
    assert repr(vp.FeatureDistance) == "<WeightMode.FeatureDistance: 0>"
    assert str(vp.CosineSimilarity) == "WeightMode.CosineSimilarity"
    assert vp.WeightMode.__doc__ == "Members:\n\n  FeatureDistance\n\n  CosineSimilarity"
    assert vp.WeightMode.__members__ == {"FeatureDistance": vp.FeatureDistance,
                                         "CosineSimilarity": vp.CosineSimilarity}
    assert pickle.loads(pickle.dumps(vp.CosineSimilarity)) == vp.CosineSimilarity
    with pytest.raises(TypeError):
        vp.FeatureDistance < vp.CosineSimilarity


def test_signatures_name_native_types_that_have_no_class():
    assert "pcl::PointCloud<pcl::PointXYZI>" in vp.SimpleGraphGenerator.generate.__doc__
    assert "-> Ugraph<BBIntrin>" in vp.SimpleGraphGenerator.generate.__doc__
    assert vp.SimpleSolver.compute.__doc__.startswith(
        "compute(self: vardok_pybind.SimpleSolver) -> vardok_pybind.RegistrationResult")
    # weight_mode was registered before WeightMode had a Python class.
    assert "vardok::GraphParameters::WeightMode" in vp.GraphParameters.weight_mode.fget.__doc__
    assert "Graph_W<Ugraph<BBIntrin>, double>" in vp.WeightedSolver.__init__.__doc__


def test_reload_registers_nothing_again():
    classes = {name: getattr(vp, name) for name in CLASSES}
    factory = vp.createSolver
    assert importlib.reload(vp) is vp
    assert all(getattr(vp, name) is cls for name, cls in classes.items())
    assert vp.createSolver is factory


def test_import_after_removal_from_sys_modules_finds_the_cached_module():
    saved = sys.modules.pop("vardok_pybind")
    try:
        again = importlib.import_module("vardok_pybind")
        assert again is saved
        assert again.SimpleSolver is saved.SimpleSolver
    finally:
        sys.modules["vardok_pybind"] = saved


def test_numpy_is_loaded_by_the_first_array_conversion(run_python):
    script = textwrap.dedent("""
        import sys
        import vardok_pybind
        assert "numpy" not in sys.modules, "loaded at import"
        vardok_pybind.createSolver().getCorrespondences()
        assert "numpy" in sys.modules
    """)
    run = run_python(["-c", script], timeout=120)
    assert run.returncode == 0, run.stderr


def python311():
    candidates = sorted(pathlib.Path.home().glob(".pyenv/versions/3.11*/bin/python3.11"))
    found = shutil.which("python3.11")
    for candidate in [*map(str, candidates), found]:
        if candidate is None:
            continue
        probe = subprocess.run([candidate, "-c", "import sys; print(sys.version)"], capture_output=True, text=True,
                               timeout=60)
        if probe.returncode == 0 and probe.stdout.startswith("3.11"):
            return candidate, probe.stdout.rstrip("\n")
    return None, None


def test_other_interpreter_versions_are_refused(module_file, tmp_path):
    interpreter, version = python311()
    if interpreter is None:
        pytest.skip("no Python 3.11 interpreter on this machine")
    shutil.copy(module_file, tmp_path / "vardok_pybind.so")
    script = textwrap.dedent("""
        try:
            import vardok_pybind
        except ImportError as error:
            print(error, end="")
        else:
            print("imported")
    """)
    run = subprocess.run([interpreter, "-c", script], cwd=tmp_path, capture_output=True, text=True, timeout=120)
    assert run.stdout == ("Python version mismatch: module was compiled for Python 3.12, but the interpreter "
                          f"version is incompatible: {version}.")
