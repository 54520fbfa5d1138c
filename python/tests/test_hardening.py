"""Inputs and resources that used to abort or freeze the interpreter. Each case runs in a child
interpreter with a time limit, so a regression shows as a failed test, not a dead test run."""
import os
import re
import subprocess
import textwrap

import pytest


@pytest.fixture
def run_child(run_python):
    """Runs body after the module and the test scene are imported; the child must print OK."""
    def run(body, timeout=60):
        script = textwrap.dedent("""\
            import os, sys
            import numpy as np
            import vardok_pybind as vp
            from scenes import load_scene, make_scene, registration_params
            """) + textwrap.dedent(body) + "\nprint('OK')\n"
        done = run_python(["-c", script], timeout=timeout, stdin=subprocess.DEVNULL)
        assert done.returncode == 0 and done.stdout.rstrip().endswith("OK"), done.stdout[-3000:] + done.stderr[-3000:]
        return done.stdout

    return run


@pytest.mark.parametrize("solver, setter, column, value", [
    ("default", "setSourceCloud", 0, 2e38),
    ("default", "setTargetCloud", 2, -1e16),
    ("default", "setSourceKeypoints", 1, 3e20),
    ("weighted", "setTargetKeypoints", 0, 2e38),
])
def test_coordinates_beyond_the_search_trees_range_are_refused(run_child, solver, setter, column, value):
    run_child(f"""
        c = np.vstack([np.random.default_rng(0).random((16, 3)), np.zeros((16, 3))]).astype(np.float32)
        c[20:, {column}] = {value!r}
        s = vp.createSolver({solver!r})
        try:
            s.{setter}(c)
            raise SystemExit("accepted")
        except ValueError as e:
            what = "{setter}"[3:9] + " " + ("cloud" if "Cloud" in "{setter}" else "keypoints")
            expected = f"{{what}} must have x, y, z of magnitude at most 1e+15: row 20, column {column} is {{float(np.float32({value!r})):g}}."
            assert str(e) == expected, (str(e), expected)
        # The largest accepted magnitude still registers without a word from the search tree.
        c[20:, {column}] = 1e15
        s.{setter}(c)
    """)


def test_the_original_huge_cloud_no_longer_reaches_compute(run_child):
    run_child("""
        c = np.vstack([np.full((16, 3), 2e38), np.random.rand(16, 3)]).astype(np.float32)
        s = vp.createSolver()
        try:
            s.setSourceCloud(c)
            raise SystemExit("accepted")
        except ValueError as e:
            assert "row 0, column 0 is 2e+38" in str(e), str(e)
        s.setSourceCloud(c[16:])
        s.setTargetCloud(c[16:])
        try:
            s.compute()
        except (RuntimeError, ValueError):
            pass
    """)


@pytest.mark.parametrize("solver", ["default", "weighted"])
def test_huge_descriptor_values_are_refused_and_non_finite_ones_kept(run_child, solver):
    run_child(f"""
        scene = make_scene(seed=1)
        s = vp.createSolver({solver!r}, registration_params(vp), vp.CliqueParameters())
        load_scene(s, scene)
        try:
            s.setSourceFeatures(np.full((len(scene.source), 1), 2e38, dtype=np.float32))
            raise SystemExit("accepted")
        except ValueError as e:
            assert str(e) == ("Source features must have values of magnitude at most 1e+15: "
                              "row 0, column 0 is 2e+38."), str(e)
        try:
            s.setTargetFeatures(np.full((len(scene.target), 33), -1e16, dtype=np.float32))
            raise SystemExit("accepted")
        except ValueError as e:
            assert str(e).startswith("Target features must have values of magnitude at most 1e+15"), str(e)
        # NaN and infinite bins are harmless: such a descriptor finds no neighbour.
        s.setSourceFeatures(np.full((len(scene.source), 33), np.nan, dtype=np.float32))
        s.setTargetFeatures(np.full((len(scene.target), 33), np.inf, dtype=np.float32))
        try:
            s.compute()
            raise SystemExit("registered without candidates")
        except RuntimeError as e:
            assert str(e).startswith("Graph has no vertices"), str(e)
    """)


def test_statistics_log_on_a_fifo_neither_blocks_nor_fails_the_solve(run_child, tmp_path):
    fifo = tmp_path / "stats.fifo"
    os.mkfifo(fifo)
    regular = tmp_path / "stats.log"
    out = run_child(f"""
        scene = make_scene(seed=1)
        for path in ({str(fifo)!r}, {str(regular)!r}, "/dev/null", {str(tmp_path)!r}):
            params = vp.CliqueParameters()
            params.log_path = path
            s = vp.createSolver("default", registration_params(vp), params)
            load_scene(s, scene)
            s.compute()
    """, timeout=120)
    assert out.count("cannot open log file- runCLQ::clique(...)") == 3   # FIFO, device, folder
    assert len(regular.read_text().splitlines()) == 1


def test_log_configuration_naming_a_fifo_is_refused(run_child, tmp_path):
    fifo = tmp_path / "log.fifo"
    os.mkfifo(fifo)
    conf = tmp_path / "log.conf"
    conf.write_text(f"* GLOBAL:\n    FILENAME = \"{fifo}\"\n    TO_FILE = true\n    TO_STANDARD_OUTPUT = false\n")
    # The logger opens the file even when it is told not to write to it.
    unused = tmp_path / "unused.conf"
    unused.write_text(f"* GLOBAL:\n    FILENAME = \"{fifo}\"\n    TO_FILE = false\n")
    run_child(f"""
        s = vp.createSolver()
        try:
            s.setLogConf({str(conf)!r})
            raise SystemExit("accepted")
        except ValueError as e:
            assert str(e) == ("setLogConf: the log file '{fifo}' named in '{conf}' is a FIFO, which would "
                              "block until a reader opens it; name a regular file."), str(e)
        try:
            s.setLogConf({str(unused)!r})
            raise SystemExit("accepted")
        except ValueError as e:
            assert "is a FIFO" in str(e), str(e)
    """)


@pytest.mark.parametrize("case", ["nul", "missing", "long date in FORMAT", "long date in FILENAME"])
def test_log_configurations_the_logger_would_misread_are_refused_and_not_applied(run_child, tmp_path, case):
    # The library reads a path up to its first NUL and meets a missing file with its defaults; a
    # date longer than its 30-byte buffer is read past its end on every later line.
    quiet = tmp_path / "quiet.conf"
    quiet.write_text("* GLOBAL:\n    ENABLED = false\n")
    loud = "* GLOBAL:\n    ENABLED = true\n    TO_STANDARD_OUTPUT = true\n    TO_FILE = false\n"
    (tmp_path / "x").write_text(loud)
    (tmp_path / "format.conf").write_text(loud + '    FORMAT = "%datetime{%A, %B %d %Y %H:%m:%s} %msg"\n')
    (tmp_path / "filename.conf").write_text(loud + f'    FILENAME = "{tmp_path}/%datetime{{%A %B %Y-%M-%d}}.log"\n')
    path, message = {
        "nul": (f"{tmp_path}/x\0y", "setLogConf: log_conf_path must be a path without NUL characters, got one at "
                f"position {len(str(tmp_path)) + 2}."),
        "missing": (f"{tmp_path}/missing.conf", f"setLogConf: '{tmp_path}/missing.conf' does not exist; give the "
                    "path of an easylogging++ configuration file."),
        # 9 (Wednesday) + 2 + 9 (September) + 1 + 2 + 1 + 4 + 1 + 2 + 1 + 2 + 1 + 2
        "long date in FORMAT": (f"{tmp_path}/format.conf", "setLogConf: the date format '%A, %B %d %Y %H:%m:%s' in "
                                f"the FORMAT of '{tmp_path}/format.conf' can expand to 37 characters; the logger "
                                "holds dates of at most 29."),
        "long date in FILENAME": (f"{tmp_path}/filename.conf", "setLogConf: the date format '%A %B %Y-%M-%d' in the "
                                  f"FILENAME of '{tmp_path}/filename.conf' can expand to 30 characters; the logger "
                                  "holds dates of at most 29."),
    }[case]
    out = run_child(f"""
        s = vp.createSolver()
        s.setLogConf({str(quiet)!r})
        try:
            s.setLogConf({path!r})
            raise SystemExit("accepted")
        except ValueError as e:
            assert str(e) == {message!r}, str(e)
        s.setSourceCloud(np.zeros((3, 3)))
    """)
    assert "Source cloud set" not in out, out
    assert list(tmp_path.glob("*.log")) == []


def test_log_dates_up_to_29_characters_are_taken(run_child, tmp_path):
    conf = tmp_path / "log.conf"
    # 9 + 1 + 9 + 1 + 4 + 1 + 2 + 2: the longest the logger's date buffer holds.
    conf.write_text('* GLOBAL:\n    FORMAT = "[%datetime{%A %B %Y-%M%d}] %msg"\n    TO_FILE = false\n')
    out = run_child(f"""
        s = vp.createSolver()
        s.setLogConf({str(conf)!r})
        s.setSourceCloud(np.zeros((3, 3)))
    """)
    assert re.search(r"^\[[A-Z][a-z]+day [A-Z][a-z]+ \d{4}-\d{4}\] Source cloud set with 3 points\.$", out, re.M), out


@pytest.mark.parametrize("field", ["time_limit", "time_limit_heur"])
def test_nan_time_limits_are_refused_when_set(field):
    import vardok_pybind as vp

    params = vp.CliqueParameters()
    with pytest.raises(ValueError) as refusal:
        setattr(params, field, float("nan"))
    assert str(refusal.value) == f"{field} must be a number of seconds (inf for no limit), got nan."
    assert getattr(params, field) == (10.0 if field == "time_limit" else 1.0)
    setattr(params, field, float("inf"))    # no limit
    assert getattr(params, field) == float("inf")


@pytest.mark.parametrize("points, needed", [(1000, "375"), (40000, "")])
def test_a_graph_too_large_for_memory_is_refused_before_allocating(run_child, points, needed):
    # Without features every pair is a candidate: 1000 x 1000 points give 10^6 candidates, whose
    # graph (125 GB a copy) no machine here can hold three times; 40000 x 40000 would fill the
    # memory with the candidate list alone (26 GB) before any graph, so it is refused first.
    run_child(f"""
        import time
        rng = np.random.default_rng(0)
        s = vp.createSolver()
        s.setSourceCloud(rng.random(({points}, 3), dtype=np.float32))
        s.setTargetCloud(rng.random(({points}, 3), dtype=np.float32))
        s.setSourceCloudResolution(0.02)   # small normal neighbourhoods: the stages before the graph stay quick
        s.setTargetCloudResolution(0.02)
        s.setGraphParameters(100.0, 2.0, 0.05, 1, False, False, False, False, False, False)
        start = time.monotonic()
        try:
            s.compute()
            raise SystemExit("computed")
        except RuntimeError as e:
            assert str(e).startswith("Not enough memory for the correspondence graph of {points * points} "
                                     "candidates: a run holds it three times, {needed}"), str(e)
            assert str(e).endswith(" is available."), str(e)
        assert time.monotonic() - start < 20
        assert len(s.getVertex()) == 0
    """)


@pytest.mark.parametrize("solver", ["default", "weighted"])
def test_second_compute_after_emptying_the_candidates_is_refused(run_child, solver):
    run_child(f"""
        scene = make_scene(seed=1)
        s = vp.createSolver({solver!r}, registration_params(vp), vp.CliqueParameters())
        load_scene(s, scene)
        s.compute()
        s.getVertex().clear()
        try:
            s.compute()
        except RuntimeError as e:
            if str(e) != "Registration results are already computed; a registration object computes once.":
                # Only a run that evaluated nothing may run again.
                assert str(e) == "Clique solver did not find an optimal solution.", str(e)
                try:
                    s.getRegistrationResults()
                    raise SystemExit("ran again with stored results")
                except RuntimeError:
                    pass
        else:
            raise SystemExit("second compute ran")
    """)


def test_second_compute_keeps_the_first_results(run_child):
    run_child("""
        scene = make_scene(seed=1)
        s = vp.createSolver("default", registration_params(vp), vp.CliqueParameters())
        load_scene(s, scene)
        best = s.compute()
        count = len(s.getRegistrationResults())
        inliers = s.getInlierCorrespondences().copy()
        s.getVertex().clear()
        try:
            s.compute()
            raise SystemExit("second compute ran")
        except RuntimeError as e:
            assert str(e) == "Registration results are already computed; a registration object computes once."
        assert len(s.getRegistrationResults()) == count
        assert np.array_equal(s.getInlierCorrespondences(), inliers)
        assert s.getRegistrationResult().getFitness() == best.getFitness()
    """)


def test_log_path_with_a_nul_is_refused_when_set(run_child, tmp_path):
    # The system reads a path only up to its first NUL: the line would go to another file.
    run_child(f"""
        params = vp.CliqueParameters()
        params.log_path = {str(tmp_path / "kept.log")!r}
        try:
            params.log_path = {str(tmp_path)!r} + "/a\\x00b"
            raise SystemExit("accepted")
        except ValueError as e:
            assert str(e) == "log_path must be a path without NUL characters, got one at position {len(str(tmp_path)) + 2}.", str(e)
        assert params.log_path == {str(tmp_path / "kept.log")!r}
    """)


@pytest.mark.parametrize("field, value, allowed", [
    ("edge_threshold", "nan", "a finite number"),
    ("edge_threshold", "inf", "a finite number"),
    ("edge_threshold", "-inf", "a finite number"),
    ("vertex_ratio", "nan", "a finite number"),
    ("vertex_ratio", "inf", "a finite number"),
    ("rejection_threshold", "nan", "a number (inf for no threshold)"),
])
def test_non_finite_graph_parameters_are_refused(run_child, field, value, allowed):
    run_child(f"""
        expected = "{field} must be {allowed}, got {value}."
        params = vp.GraphParameters()
        before = getattr(params, {field!r})
        try:
            setattr(params, {field!r}, float({value!r}))
            raise SystemExit("field accepted")
        except ValueError as e:
            assert str(e) == expected, str(e)
        assert getattr(params, {field!r}) == before
        # Through setGraphParameters nothing changes either: the object keeps registering.
        args = dict(rejection_threshold=100.0, vertex_ratio=2.0, edge_threshold=0.05)
        args[{field!r}] = float({value!r})
        scene = make_scene(seed=1)
        s = vp.createSolver("default", registration_params(vp), vp.CliqueParameters())
        load_scene(s, scene)
        try:
            s.setGraphParameters(args["rejection_threshold"], args["vertex_ratio"], args["edge_threshold"],
                                 3, True, False, False, False, True, False)
            raise SystemExit("setGraphParameters accepted")
        except ValueError as e:
            assert str(e) == expected, str(e)
        assert s.compute().getFitness() > 0
    """, timeout=120)


def test_an_infinite_rejection_threshold_stays_allowed(run_child):
    run_child("""
        params = vp.GraphParameters()
        params.rejection_threshold = float("inf")
        assert params.rejection_threshold == float("inf")
        s = vp.createSolver()
        s.setGraphParameters(float("inf"), 2.0, 0.05, 3, True, False, False, False, True, False)
    """)


@pytest.mark.parametrize("solver", ["default", "weighted"])
@pytest.mark.parametrize("source_width, target_width", [(7, 33), (33, 7)])
def test_descriptors_of_different_widths_are_refused(run_child, solver, source_width, target_width):
    run_child(f"""
        scene = make_scene(seed=1)
        rng = np.random.default_rng(2)
        s = vp.createSolver({solver!r}, registration_params(vp), vp.CliqueParameters())
        load_scene(s, scene)
        s.setSourceFeatures(rng.random((len(scene.source), {source_width}), dtype=np.float32))
        s.setTargetFeatures(rng.random((len(scene.target), {target_width}), dtype=np.float32))
        try:
            s.compute()
            raise SystemExit("matched {source_width} columns against {target_width}")
        except ValueError as e:
            assert str(e) == ("Source and target features must have the same number of columns (descriptor): "
                              "source has {source_width}, target has {target_width}."), str(e)
        assert len(s.getVertex()) == 0
        # The same width on both sides is matched as given.
        s.setTargetFeatures(rng.random((len(scene.target), {source_width}), dtype=np.float32))
        try:
            s.compute()
        except RuntimeError:
            pass    # random descriptors may leave too few candidates; what matters is no refusal
    """, timeout=120)


@pytest.fixture
def file_log(tmp_path):
    """A log configuration that writes the bare messages to a file: (configuration, log file)."""
    log = tmp_path / "run.log"
    conf = tmp_path / "log.conf"
    conf.write_text(f'* GLOBAL:\n    FORMAT = "%msg"\n    FILENAME = "{log}"\n'
                    '    TO_FILE = true\n    TO_STANDARD_OUTPUT = false\n')
    return conf, log


def assert_no_stage_ran(log):
    text = log.read_text()
    assert "Graph parameters updated" in text
    assert "resolution" not in text and "ormals" not in text, text


@pytest.mark.parametrize("solver", ["default", "weighted"])
def test_an_all_pairs_graph_too_large_is_refused_before_the_normals(run_child, file_log, solver):
    # Without features the candidates are every source point with every target point, known
    # from the point counts: no resolution, normal or keypoint is computed for a refused run.
    conf, log = file_log
    run_child(f"""
        rng = np.random.default_rng(0)
        s = vp.createSolver({solver!r})
        s.setLogConf({str(conf)!r})
        s.setSourceCloud(rng.random((3000, 3), dtype=np.float32))
        s.setTargetCloud(rng.random((2000, 3), dtype=np.float32))
        s.setGraphParameters(100.0, 2.0, 0.05, 1, False, False, False, False, False, False)
        try:
            s.compute()
            raise SystemExit("computed")
        except RuntimeError as e:
            assert str(e).startswith("Not enough memory for the correspondence graph of 6000000 candidates"), str(e)
    """)
    assert_no_stage_ran(log)


def test_an_all_pairs_weighted_search_beyond_the_address_space_is_refused_before_the_normals(run_child, file_log):
    # 100 x 100 points give 10,000 candidates: their graph takes about 40 MB, but the weighted
    # search reserves a node list of 10,000 vertices per depth, about 400 MB, which is known from
    # the count alone and refused before any stage runs.
    conf, log = file_log
    run_child(f"""
        import resource
        rng = np.random.default_rng(0)
        s = vp.createSolver("weighted")
        s.setLogConf({str(conf)!r})
        s.setSourceCloud(rng.random((100, 3), dtype=np.float32))
        s.setTargetCloud(rng.random((100, 3), dtype=np.float32))
        s.setGraphParameters(100.0, 2.0, 0.05, 1, False, False, False, False, False, True)
        mapped = int(open("/proc/self/statm").read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
        resource.setrlimit(resource.RLIMIT_AS, (mapped + 200 * 10**6, resource.RLIM_INFINITY))
        try:
            s.compute()
            raise SystemExit("computed")
        except RuntimeError as e:
            assert str(e).startswith("Not enough memory for the correspondence graph of 10000 candidates: a run "
                                     "holds it three times and its search reserves "), str(e)
    """, timeout=120)
    assert_no_stage_ran(log)


@pytest.mark.parametrize("edge_threshold", [0.5, 0.001])
def test_an_address_space_limit_gets_the_memory_error(run_child, edge_threshold):
    # Under ulimit -v the search's node lists, reserved whole, fail to map long before the
    # machine's memory runs short: the guard compares with the address space left.
    out = run_child(f"""
        import resource
        rng = np.random.default_rng(0)
        c = rng.random((100, 3), dtype=np.float32)
        s = vp.createSolver()
        s.setSourceCloud(c)
        s.setTargetCloud(c)
        s.setSourceCloudResolution(0.05)
        s.setTargetCloudResolution(0.05)
        s.setGraphParameters(100.0, 2.0, {edge_threshold}, 1, False, False, False, False, False, True)
        mapped = int(open("/proc/self/statm").read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
        resource.setrlimit(resource.RLIMIT_AS, (mapped + 100 * 10**6, resource.RLIM_INFINITY))
        try:
            s.compute()
            print("COMPUTED")
        except RuntimeError as e:
            print("REFUSED", e)
    """, timeout=120)
    if edge_threshold == 0.5:
        # 10,000 candidates, 40 million edges: levels of 40 kB for thousands of depths.
        assert "REFUSED Not enough memory to search the correspondence graph of 10000 candidates: the search needs " \
            in out, out[-2000:]
    else:
        # A sparse graph's search fits under the same limit and runs.
        assert "COMPUTED" in out, out[-2000:]
    assert "bad_alloc" not in out, out[-2000:]
