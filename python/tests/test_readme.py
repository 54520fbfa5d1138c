"""The README's code runs as shown: every Python block in a fresh interpreter from the repository's
root, and its CMake project with its main.cpp configured, built against this checkout and run."""
import os
import pathlib
import shutil
import subprocess

import pytest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
README = REPOSITORY / "README.md"
CHECKOUT_PLACEHOLDER = "path/to/vardok_pybind"


def fenced_blocks(language):
    """(line of the opening fence, code) for every block of the language, in order."""
    lines = README.read_text().splitlines()
    blocks = []
    i = 0
    while i < len(lines):
        if lines[i].strip() == "```" + language:
            start = i
            i += 1
            while i < len(lines) and lines[i].strip() != "```":
                i += 1
            assert i < len(lines), f"README.md line {start + 1}: the ```{language} block is never closed"
            blocks.append((start + 1, "\n".join(lines[start + 1:i]) + "\n"))
        i += 1
    return blocks


PYTHON_BLOCKS = fenced_blocks("python")


def test_readme_has_python_blocks():
    assert len(PYTHON_BLOCKS) >= 2


@pytest.mark.parametrize("line, code", PYTHON_BLOCKS, ids=[f"line{b[0]}" for b in PYTHON_BLOCKS])
def test_python_block_runs(run_python, line, code):
    run = run_python(["-c", code], cwd=REPOSITORY, timeout=300)
    assert run.returncode == 0, (f"README.md line {line}: the block exits with status {run.returncode}\n"
                                 + run.stderr[-4000:])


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
