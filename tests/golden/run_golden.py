#!/usr/bin/env python3
"""Runs zentrivo-sim on golden files and compares its output line by line.

Usage: run_golden.py --sim PATH GOLDEN.jsonl [GOLDEN.jsonl ...]

Each golden runs in a fresh sim with a fresh temporary application-data folder. The format is
described in README.md next to this script. Exit status 0 when every golden matches.
"""

import argparse
import difflib
import json
import os
import queue
import subprocess
import sys
import tempfile
import threading

# Members that make a line the answer to an input; every other output line is an effect.
ANSWER_KEYS = {"ok", "started", "setup_failed", "reply", "error", "unhandled", "hook", "state",
               "bad_line"}
SETTINGS_FOLDER = "app.zentrivo.desktop"
# A sim that says nothing for this long is hung; no correct answer takes more than milliseconds.
HANG_SECONDS = 30


class GoldenError(Exception):
    pass


def shown(value, in_order):
    """A line as a diff shows it: members in their own order when it is compared in order,
    sorted otherwise, so that only real differences stand out."""
    return json.dumps(plain(value), sort_keys=not in_order, ensure_ascii=False)


def plain(value):
    """A value read as Members, as ordinary dicts and lists (dicts keep the member order)."""
    if isinstance(value, Members):
        return {key: plain(member) for key, member in value}
    if isinstance(value, list):
        return [plain(item) for item in value]
    return value


def as_expected(expected, actual):
    """The actual line read the way the expected one was: members in order, or as a plain
    value."""
    return actual if isinstance(expected, Members) else plain(actual)


def same_json(expected, actual):
    """Equality that keeps JSON's kinds apart: true is not 1, and 7.0 is not 7. Objects read as
    Members must also list their members in the same order."""
    if isinstance(expected, bool) or isinstance(actual, bool):
        return type(expected) is type(actual) and expected == actual
    if isinstance(expected, Members) or isinstance(actual, Members):
        return (type(expected) is type(actual) and [k for k, _ in expected] == [k for k, _ in actual]
                and all(same_json(e, a) for (_, e), (_, a) in zip(expected, actual)))
    if isinstance(expected, list) and isinstance(actual, list):
        return len(expected) == len(actual) and all(
            same_json(e, a) for e, a in zip(expected, actual))
    if isinstance(expected, dict) and isinstance(actual, dict):
        return expected.keys() == actual.keys() and all(
            same_json(expected[k], actual[k]) for k in expected)
    return type(expected) is type(actual) and expected == actual


def is_answer(value):
    return isinstance(value, dict) and len(value) == 1 and next(iter(value)) in ANSWER_KEYS


# The expected value of a member that must not be there (a closed window, a deleted Run value):
# partial comparison could not say so otherwise.
ABSENT = "<absent>"


def is_state_answer(value):
    return is_answer(plain(value)) and next(iter(plain(value))) == "state"


def is_object(value):
    return isinstance(value, (dict, Members))


def members_of(value):
    return list(value) if isinstance(value, Members) else list(value.items())


def named_members_match(expected, actual):
    """The comparison of a state answer: each object is compared on the members the expected one
    names, at every depth, and the sim's other members are ignored, so a golden states only what
    it is about. A named member must be there with an equal value. An expected empty object
    names nothing and so means what it says: the sim's object must be empty too; a member
    expected as "<absent>" must not be there. Arrays and scalars are compared whole, with
    same_json. In a file marked members-in-order the named members keep the sim's order."""
    if not is_object(expected):
        return same_json(expected, actual)
    if not is_object(actual) or isinstance(expected, Members) != isinstance(actual, Members):
        return False
    expected_members = members_of(expected)
    actual_members = dict(members_of(actual))
    if not expected_members:
        return not actual_members
    named = [key for key, _ in expected_members if key in actual_members]
    if isinstance(expected, Members) and [k for k, _ in members_of(actual) if k in named] != named:
        return False
    return all(key not in actual_members if value == ABSENT else
               key in actual_members and named_members_match(value, actual_members[key])
               for key, value in expected_members)


def line_matches(expected, actual):
    if is_state_answer(expected):
        return named_members_match(expected, actual)
    return same_json(expected, actual)


def named_part(expected, actual):
    """The part of the sim's line that the expected line names, for the diff of a state answer:
    members the golden does not name would only hide the real difference."""
    if not is_object(expected) or not is_object(actual) or not members_of(expected):
        return plain(actual)
    actual_members = dict(members_of(actual))
    return {key: named_part(value, actual_members[key]) for key, value in members_of(expected)
            if key in actual_members}


def missing_members(expected, actual, path=""):
    """The named members the sim's line lacks, as dotted paths."""
    if not is_object(expected) or not is_object(actual):
        return []
    actual_members = dict(members_of(actual))
    missing = []
    for key, value in members_of(expected):
        where = f"{path}.{key}" if path else key
        if value == ABSENT:
            continue
        if key not in actual_members:
            missing.append(where)
        else:
            missing.extend(missing_members(value, actual_members[key], where))
    return missing


def safe_relative(name, where):
    if not name or os.path.isabs(name) or ".." in name.split("/"):
        raise GoldenError(f"{where}: file names are relative paths inside the settings folder")
    return name


ORDER_DIRECTIVE = "members-in-order"


def golden_lines(path, including=()):
    """The meaningful lines of a golden with where each comes from and whether its file compares
    members in order, "include" lines replaced by the lines of the named file (relative to the
    including one; the included file's own directive counts for its lines)."""
    if os.path.abspath(path) in including:
        raise GoldenError(f"{path} includes itself")
    with open(path, encoding="utf-8") as golden:
        lines = [raw.rstrip("\n") for raw in golden]
    ordered = any(line.strip() == ORDER_DIRECTIVE for line in lines)
    for number, line in enumerate(lines, start=1):
        stripped = line.strip()
        if not stripped or stripped.startswith("#") or stripped == ORDER_DIRECTIVE:
            continue
        if line.startswith("include "):
            included = os.path.join(os.path.dirname(path), line[len("include "):].strip())
            yield from golden_lines(included, including + (os.path.abspath(path),))
        else:
            yield f"{path}:{number}", line, ordered


def parse_golden(path):
    """Reads a golden into steps: ("file", ...), ("input", ...), ("expect-file", ...) and so on."""
    steps = []
    status = 0
    for where, line, ordered in golden_lines(path):
        if line.startswith("> ") or line == ">":
            steps.append({"kind": "input", "text": line[2:], "where": where, "expected": []})
        elif line.startswith("< "):
            if not steps or steps[-1]["kind"] != "input":
                raise GoldenError(f"{where}: an expected line must follow an input line")
            try:
                value = Members.read(line[2:]) if ordered else json.loads(line[2:])
            except json.JSONDecodeError as error:
                raise GoldenError(f"{where}: expected line is not JSON: {error}") from None
            steps[-1]["expected"].append((value, where))
        elif line.startswith("file "):
            name, _, text = line[len("file "):].partition(" ")
            steps.append({"kind": "file", "name": safe_relative(name, where), "text": text,
                          "where": where})
        elif line.startswith("expect-file "):
            name, _, text = line[len("expect-file "):].partition(" ")
            try:
                value = Members.read(text)
            except json.JSONDecodeError as error:
                raise GoldenError(f"{where}: expected file content is not JSON: {error}") \
                    from None
            steps.append({"kind": "expect-file", "name": safe_relative(name, where),
                          "value": value, "where": where})
        elif line.startswith("expect-no-file "):
            name = line[len("expect-no-file "):].strip()
            steps.append({"kind": "expect-no-file", "name": safe_relative(name, where),
                          "where": where})
        elif line.startswith("status "):
            try:
                status = int(line[len("status "):])
            except ValueError:
                raise GoldenError(f"{where}: status takes an integer") from None
        else:
            raise GoldenError(f"{where}: unknown line (use '> ', '< ', 'file', 'include', "
                              "'expect-file', 'expect-no-file', 'status' or '#')")
    for step in steps:
        if step["kind"] == "input" and not any(is_answer(plain(v))
                                               for v, _ in step["expected"][-1:]):
            raise GoldenError(f"{step['where']}: the expected lines must end with the answer")
    return steps, status


class Members(list):
    """A JSON object read with its members in file order, for checking a file's layout."""

    @classmethod
    def read(cls, text):
        return json.loads(text, object_pairs_hook=cls)



class Sim:
    def __init__(self, program, appdata):
        self.process = subprocess.Popen(
            [program, "--appdata", appdata], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True, encoding="utf-8", bufsize=1)
        self.lines = queue.Queue()
        self.stderr = []
        threading.Thread(target=self._read, args=(self.process.stdout, self.lines),
                         daemon=True).start()
        threading.Thread(target=self._collect_stderr, daemon=True).start()

    @staticmethod
    def _read(stream, lines):
        for line in stream:
            lines.put(line.rstrip("\n"))
        lines.put(None)

    def _collect_stderr(self):
        for line in self.process.stderr:
            self.stderr.append(line)

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def next_line(self):
        try:
            return self.lines.get(timeout=HANG_SECONDS)
        except queue.Empty:
            raise GoldenError(f"zentrivo-sim wrote nothing for {HANG_SECONDS} s") from None

    def outputs_until_answer(self):
        outputs = []
        while True:
            text = self.next_line()
            if text is None:
                return outputs, "zentrivo-sim ended before it answered"
            try:
                value = Members.read(text)
            except json.JSONDecodeError:
                return outputs + [text], f"zentrivo-sim wrote a line that is not JSON: {text}"
            outputs.append(value)
            if is_answer(plain(value)):
                return outputs, None

    def finish(self):
        self.process.stdin.close()
        rest = []
        while (text := self.next_line()) is not None:
            rest.append(text)
        try:
            status = self.process.wait(timeout=HANG_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise GoldenError("zentrivo-sim did not end after its input did") from None
        return rest, status

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def describe_mismatch(step, actual, problem):
    in_order = any(isinstance(value, Members) for value, _ in step["expected"])
    expected = [value for value, _ in step["expected"]]
    expected_lines = [shown(value, in_order) for value in expected]
    actual_lines = []
    missing = []
    for index, value in enumerate(actual):
        if isinstance(value, str):
            actual_lines.append(value)
            continue
        if index < len(expected) and is_state_answer(expected[index]):
            missing.extend(missing_members(expected[index], value))
            value = named_part(expected[index], value)
        actual_lines.append(shown(value, in_order))
    report = [f"{step['where']}: the output for this input differs", f"  input: {step['text']}"]
    if problem:
        report.append(f"  {problem}")
    if missing:
        report.append("  the state answer lacks " + ", ".join(missing))
    diff = difflib.unified_diff(expected_lines, actual_lines, "expected", "actual", lineterm="",
                                n=len(expected_lines) + len(actual_lines))
    report.extend("  " + line for line in diff)
    return "\n".join(report)


def run_steps(sim, steps, settings):
    for step in steps:
        kind = step["kind"]
        if kind == "file":
            path = os.path.join(settings, step["name"])
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as file:
                file.write(step["text"])
        elif kind == "expect-file":
            path = os.path.join(settings, step["name"])
            if not os.path.exists(path):
                raise GoldenError(f"{step['where']}: {step['name']} does not exist")
            with open(path, encoding="utf-8") as file:
                text = file.read()
            try:
                actual = Members.read(text)
            except json.JSONDecodeError as error:
                raise GoldenError(f"{step['where']}: {step['name']} is not JSON ({error}):\n"
                                  f"{text}") from None
            if not same_json(step["value"], actual):
                raise GoldenError(f"{step['where']}: {step['name']} differs (members compared in "
                                  f"order)\n  expected: {json.dumps(plain(step['value']))}\n"
                                  f"  actual:   {text}")
        elif kind == "expect-no-file":
            if os.path.exists(os.path.join(settings, step["name"])):
                raise GoldenError(f"{step['where']}: {step['name']} exists")
        else:
            sim.send(step["text"])
            actual, problem = sim.outputs_until_answer()
            expected = [value for value, _ in step["expected"]]
            if problem or len(actual) != len(expected) or not all(
                    line_matches(e, as_expected(e, a)) for e, a in zip(expected, actual)):
                raise GoldenError(describe_mismatch(step, actual, problem))


def run_golden(program, path):
    steps, expected_status = parse_golden(path)
    with tempfile.TemporaryDirectory(prefix="zentrivo-golden-") as appdata:
        settings = os.path.join(appdata, SETTINGS_FOLDER)
        sim = Sim(program, appdata)
        try:
            try:
                run_steps(sim, steps, settings)
                rest, status = sim.finish()
            except GoldenError as error:
                stderr = "".join(sim.stderr)
                raise GoldenError(str(error) + (f"\n  zentrivo-sim stderr:\n{stderr}"
                                                if stderr else "")) from None
            if rest:
                raise GoldenError(f"{path}: output after the last answer:\n  " + "\n  ".join(rest))
            if status != expected_status:
                raise GoldenError(f"{path}: zentrivo-sim ended with status {status}, expected "
                                  f"{expected_status}\n{''.join(sim.stderr)}")
        finally:
            sim.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", required=True, help="path of the zentrivo-sim program")
    parser.add_argument("goldens", nargs="+")
    arguments = parser.parse_args()
    failed = 0
    for path in arguments.goldens:
        try:
            run_golden(arguments.sim, path)
            print(f"ok   {path}")
        except GoldenError as error:
            failed += 1
            print(f"FAIL {path}\n{error}")
    print(f"{len(arguments.goldens) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
