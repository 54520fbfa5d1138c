"""The README's code runs as shown: every Python block in a fresh interpreter from the repository's
root, and its CMake project with its main.cpp configured, built against this checkout and run."""
import os
import pathlib
import re
import shutil
import subprocess

import pytest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
README = REPOSITORY / "README.md"
CHECKOUT_PLACEHOLDER = "path/to/vardok_pybind"


# Info strings a fence may open with, by what the tests do with the block: Python blocks run, the
# CMake and C++ ones make the project, the rest are shown only. Any other language fails
# test_every_block_is_known, so that no block of code is skipped unseen.
LANGUAGES = {"python": {"python", "py", "python3"}, "cmake": {"cmake"}, "cpp": {"cpp", "c++"},
             "shown": {"sh", "bash", ""}}
FENCE = re.compile(r"^(?P<indent> *)(?P<fence>`{3,}|~{3,})\s*(?P<info>[^`\s]*)")


def all_fenced_blocks():
    """(line of the opening fence, info word, code) of every fenced block, in order. A fence may be
    indented (in a list item) and written with backticks or tildes; the code loses the fence's
    indentation, as Markdown takes it."""
    lines = README.read_text().splitlines()
    blocks = []
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if opening is None:
            i += 1
            continue
        start, indent, fence = i, len(opening["indent"]), opening["fence"]
        closing = re.compile(r"^ *" + re.escape(fence[0]) + "{" + str(len(fence)) + r",}\s*$")
        i += 1
        while i < len(lines) and not closing.match(lines[i]):
            i += 1
        assert i < len(lines), f"README.md line {start + 1}: the {fence} block is never closed"
        code = [line[min(indent, len(line) - len(line.lstrip(" "))):] for line in lines[start + 1:i]]
        blocks.append((start + 1, opening["info"].lower(), "\n".join(code) + "\n"))
        i += 1
    return blocks


def fenced_blocks(language):
    """(line of the opening fence, code) for every block of the language, in order."""
    return [(line, code) for line, info, code in all_fenced_blocks() if info in LANGUAGES[language]]


PYTHON_BLOCKS = fenced_blocks("python")


def test_readme_has_python_blocks():
    assert len(PYTHON_BLOCKS) >= 2


def test_every_block_is_known():
    known = set().union(*LANGUAGES.values())
    unknown = [f"line {line}: {info!r}" for line, info, _ in all_fenced_blocks() if info not in known]
    assert not unknown, "README.md blocks that no test runs or knows: " + ", ".join(unknown)


@pytest.mark.parametrize("line, code", PYTHON_BLOCKS, ids=[f"line{b[0]}" for b in PYTHON_BLOCKS])
def test_python_block_runs(run_python, tmp_path, line, code):
    # A block that exits early with status 0 has not shown that it works: it must reach its end.
    end = tmp_path / "end"
    code += f"\n__import__('pathlib').Path({str(end)!r}).touch()\n"
    run = run_python(["-c", code], cwd=REPOSITORY, timeout=300)
    assert run.returncode == 0, (f"README.md line {line}: the block exits with status {run.returncode}\n"
                                 + run.stderr[-4000:])
    assert end.exists(), f"README.md line {line}: the block exits before its end\n" + run.stderr[-4000:]


# Compiles the libraries once more: allowed longer than the other tests, on a slower machine too.
@pytest.mark.timeout(1200)
@pytest.mark.skipif(os.environ.get("VARDOK_SKIP_README_PROJECT") == "1",
                    reason="the README's C++ project is built and run in the Release pass")
def test_cmake_project_builds_and_runs(tmp_path):
    (cmake_line, cmake_text), = fenced_blocks("cmake")
    (_, main_cpp), = fenced_blocks("cpp")
    assert CHECKOUT_PLACEHOLDER in cmake_text, f"README.md line {cmake_line}: no {CHECKOUT_PLACEHOLDER}"
    project = tmp_path / "project"
    project.mkdir()
    (project / "CMakeLists.txt").write_text(cmake_text.replace(CHECKOUT_PLACEHOLDER, str(REPOSITORY)))
    (project / "main.cpp").write_text(main_cpp)
    build = tmp_path / "build"
    for command in (["cmake", "-S", str(project), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release"],
                    ["cmake", "--build", str(build), "-j", "4"]):
        step = subprocess.run(command, capture_output=True, text=True, timeout=900)
        assert step.returncode == 0, f"README.md line {cmake_line}: {' '.join(command)}\n" + (
            step.stdout + step.stderr)[-6000:]
    # The project leaves the checkout's tests, benchmarks, examples and module out.
    built = {p.name for p in (build / "vardok").rglob("*") if p.is_file() and os.access(p, os.X_OK)}
    assert not built & {"max_clique", "register_clouds", "clique_bench", "bitset_bench"}, built
    assert not list((build / "vardok").rglob("vardok_pybind*.so"))

    run = subprocess.run([str(build / "my_program")], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stdout[-4000:] + run.stderr[-4000:]
    assert "clique size: 3\n" in run.stdout
    # Both registrations bring all 900 points together.
    assert run.stdout.count("fitness: 900\n") == 2, run.stdout[-4000:]
    shutil.rmtree(build)
