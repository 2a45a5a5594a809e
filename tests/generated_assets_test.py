#!/usr/bin/env python3
"""The committed scene and art are exactly what the generators make.

Runs scripts/make_art.py and scripts/make_scene.py into a temporary folder and
compares what they write, byte for byte, with assets/: a file that differs, a
file they no longer make and a file they make that is not committed each
fail, one line each. Usage: generated_assets_test.py [REPOSITORY]
"""

import filecmp
import os
import subprocess
import sys
import tempfile

GENERATORS = ["make_art.py", "make_scene.py"]


def files_under(folder):
    """Every file below `folder`, as paths relative to it."""
    found = set()
    for top, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(top, name), folder))
    return found


def differences(fresh, committed):
    """What keeps `committed` from being what the generators wrote to `fresh`."""
    made = files_under(fresh)
    # Only the entries the generators write (scene.json, art/) are theirs to
    # check; anything else in the assets folder has another source.
    theirs = {path.split(os.sep)[0] for path in made}
    kept = {path for path in files_under(committed) if path.split(os.sep)[0] in theirs}
    problems = []
    for path in sorted(made - kept):
        problems.append("assets/%s is made by the generators but not committed" % path)
    for path in sorted(kept - made):
        problems.append("assets/%s is committed but no generator makes it" % path)
    for path in sorted(made & kept):
        if not filecmp.cmp(os.path.join(fresh, path), os.path.join(committed, path), shallow=False):
            problems.append("assets/%s differs from what the generators make" % path)
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with tempfile.TemporaryDirectory() as fresh:
        for script in GENERATORS:
            run = subprocess.run([sys.executable, "-B", os.path.join(root, "scripts", script), fresh],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print("scripts/%s failed:\n%s" % (script, run.stderr), file=sys.stderr)
                return 1
        problems = differences(fresh, os.path.join(root, "assets"))
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print("edit the generators, then run scripts/make_art.py and scripts/make_scene.py and commit "
              "their output", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
