"""clique_bench, the C++ benchmark of the clique searches, built next to the module: its default
ordering, its SETUP line's ordering number, the line endings and weights it reads, the weights
it prints and the option numbers it refuses."""
import subprocess

import pytest


@pytest.fixture(scope="module")
def clique_bench(module_file):
    program = module_file.parents[1] / "bench" / "clique_bench"
    if not program.is_file():
        pytest.skip(f"clique_bench is not built in {program.parent}")

    def run(*args):
        return subprocess.run([str(program), *map(str, args)], capture_output=True, text=True, timeout=60)

    return run


def result_lines(stdout, tag):
    return [line.split("\t") for line in stdout.splitlines() if line.startswith(tag + "\t")]


# A 4-cycle with one chord: two triangles, 1-2-3 and 1-3-4.
DIAMOND = "p edge 4 5\ne 1 2\ne 2 3\ne 3 4\ne 4 1\ne 1 3\n"


@pytest.mark.parametrize("args, applied", [
    ((), "1"),                   # the default ordering is the minimum-width one
    (("--order", "0"), "0"),
    (("--order", "4"), "4"),     # a degree order, told apart from --order 1
])
def test_setup_line_names_the_ordering_in_order_numbers(clique_bench, tmp_path, args, applied):
    graph = tmp_path / "diamond.clq"
    graph.write_text(DIAMOND)
    run = clique_bench(*args, graph)
    assert run.returncode == 0, run.stderr
    [result] = result_lines(run.stdout, "RESULT")
    assert result[4] == "3" and result[-1] == "ok"
    [setup] = result_lines(run.stdout, "SETUP")
    assert setup[5] == applied


def test_weighted_weights_are_read_whole_and_printed_with_every_digit(clique_bench, tmp_path):
    # 2^52 and 2^52 - 1: the edge weighs 2^53 - 1, which six significant digits cannot tell from
    # 2^53; with the -1 the weights' absolute values sum to 2^53, the most the search takes.
    graph = tmp_path / "heavy.clq"
    graph.write_text("p edge 3 1\ne 1 2\nn 1 4503599627370496\nn 2 4503599627370495\nn 3 -1\n")
    run = clique_bench("--weighted", graph)
    assert run.returncode == 0, run.stderr
    [result] = result_lines(run.stdout, "WRESULT")
    assert result[4:6] == ["9007199254740991", "2"] and result[-1] == "ok"

    graph.write_text("p edge 3 1\ne 1 2\nn 1 0x10\n")
    run = clique_bench("--weighted", graph)
    assert run.returncode == 2
    assert run.stderr.splitlines()[0] == (f"clique_bench: {graph}:3: bad weight '0x10': "
                                          "expected 'n V W' with W a whole number from -2^53 to 2^53")


@pytest.mark.parametrize("end", ["\n", "\r\n", "\r"])
def test_lines_end_at_lf_crlf_or_cr(clique_bench, tmp_path, end):
    graph = tmp_path / "diamond.clq"
    graph.write_bytes(DIAMOND.replace("\n", end).encode())
    run = clique_bench(graph)
    assert run.returncode == 0, run.stderr
    [result] = result_lines(run.stdout, "RESULT")
    assert result[3:5] == ["5", "3"] and result[-1] == "ok"

    # Vertices 1 and 3 unlisted weigh 1: triangle 1-3-4 weighs 11, triangle 1-2-3 weighs 9.
    graph.write_bytes((DIAMOND + "n 2 7\nn 4 9\n").replace("\n", end).encode())
    run = clique_bench("--weighted", graph)
    assert run.returncode == 0, run.stderr
    [result] = result_lines(run.stdout, "WRESULT")
    assert result[4:6] == ["11", "3"] and result[-1] == "ok"


@pytest.mark.parametrize("option, value, what", [
    ("--alg", "4294967298", "algorithm number"),     # 2^32 + 2, which an int would wrap to 2
    ("--alg", "-4294967294", "algorithm number"),
    ("--order", "4294967297", "ordering number"),
    ("--amts", "4294967297", "tabu switch"),
    ("--alg", " 2", "algorithm number"),             # read whole, as the graph's numbers are
    ("--order", "1x", "ordering number"),
])
def test_option_numbers_not_whole_or_beyond_an_int_are_refused(clique_bench, tmp_path, option, value, what):
    graph = tmp_path / "diamond.clq"
    graph.write_text(DIAMOND)
    run = clique_bench(option, value, graph)
    assert run.returncode == 2
    assert run.stdout == ""
    assert run.stderr.splitlines()[0] == f"clique_bench: bad {what}: '{value}'"
