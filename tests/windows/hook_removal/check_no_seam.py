"""The shipped program holds no hook-removal seam: the seam window's class name, which the test
build of the program holds (so the check can see it), is absent from the shipped executable.

    check_no_seam.py SHIPPED_EXE TEST_BUILD_EXE
"""
import sys

MARKER = "ZentrivoTestHookRemovalSeam"


def holds_marker(path):
    data = open(path, "rb").read()
    return MARKER.encode("utf-16-le") in data or MARKER.encode("ascii") in data


shipped, test_build = sys.argv[1], sys.argv[2]
if not holds_marker(test_build):
    sys.exit(f"the test build {test_build} lacks the seam's marker: this check sees nothing")
if holds_marker(shipped):
    sys.exit(f"the shipped program {shipped} holds the hook-removal seam")
print(f"{shipped}: no hook-removal seam")
