#!/usr/bin/env python3
"""Runs one script case through the real zorvel binary and compares results.

A case is either a directory or a file "name.z" with "name.expected" beside it.
Files a directory case may hold (every other file or folder is copied into the
run's fresh temporary directory, which is the working directory of the run):

  script.z          the script (copied like any other file)
  args              command-line arguments, one per line; without this file and
                    without an "env" file the arguments are "script.z"
  argv0             the program name the binary is invoked by (default "zorvel")
  env               NAME=VALUE lines: the whole environment besides PATH
  stdin             bytes fed to standard input
  expected          exact standard output (headers included)
  expected_stderr   exact standard error, or expected_stderr.re: a regex
  exit_code         expected exit code (default 0)
  after/PATH        a file the run must leave behind with exactly this content;
  after/PATH.re     or whose content matches this regex

In every text "{tmp}" stands for the run's temporary directory and "{build}"
for the build folder (given by --build), where driver libraries are.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

CONTROL_FILES = {"args", "argv0", "env", "stdin", "expected", "expected_stderr",
                 "expected_stderr.re", "exit_code", "after"}


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


BUILD_FOLDER = ""


def substitute(data, tmp):
    return data.replace(b"{tmp}", tmp.encode()).replace(b"{build}", BUILD_FOLDER.encode())


def lines_of(path, tmp):
    text = substitute(read_bytes(path), tmp).decode()
    return [line for line in text.split("\n") if line != ""]


class Case:
    def __init__(self, path):
        self.path = os.path.abspath(path)
        if os.path.isdir(self.path):
            self.folder = self.path
            self.control = lambda name: os.path.join(self.folder, name)
            self.script = None
        else:
            self.folder = os.path.dirname(self.path)
            stem = os.path.splitext(os.path.basename(self.path))[0]
            self.control = lambda name: os.path.join(self.folder, stem + "." + name)
            self.script = os.path.basename(self.path)

    def has(self, name):
        return os.path.exists(self.control(name))

    def prepare(self, tmp):
        if self.script:
            shutil.copy(self.path, os.path.join(tmp, self.script))
            return
        for name in os.listdir(self.folder):
            if name in CONTROL_FILES:
                continue
            source = os.path.join(self.folder, name)
            target = os.path.join(tmp, name)
            if os.path.isdir(source):
                shutil.copytree(source, target)
            else:
                shutil.copy(source, target)

    def arguments(self, tmp):
        if self.has("args"):
            return lines_of(self.control("args"), tmp)
        if self.script:
            return [self.script]
        return [] if self.has("env") else ["script.z"]

    def environment(self, tmp):
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin"}
        if self.has("env"):
            for line in lines_of(self.control("env"), tmp):
                name, _, value = line.partition("=")
                env[name] = value
        return env


def compare(label, expected, actual, failures):
    if expected != actual:
        failures.append("%s differs\n--- expected\n%r\n--- actual\n%r" % (label, expected, actual))


def check_after(case, tmp, failures):
    after = case.control("after")
    if not os.path.isdir(after):
        return
    for root, _, names in os.walk(after):
        for name in names:
            expectation = os.path.join(root, name)
            relative = os.path.relpath(expectation, after)
            is_regex = relative.endswith(".re")
            produced = os.path.join(tmp, relative[:-3] if is_regex else relative)
            if not os.path.exists(produced):
                failures.append("expected file %s was not left behind" % relative)
                continue
            actual = read_bytes(produced)
            wanted = substitute(read_bytes(expectation), tmp)
            if is_regex:
                if not re.fullmatch(wanted, actual, re.DOTALL):
                    failures.append("file %s does not match\n--- regex\n%r\n--- actual\n%r" % (relative, wanted, actual))
            else:
                compare("file " + relative, wanted, actual, failures)


def run(zorvel, case_path):
    case = Case(case_path)
    tmp = os.path.realpath(tempfile.mkdtemp(prefix="zorvel-case-"))
    try:
        case.prepare(tmp)
        argv0 = lines_of(case.control("argv0"), tmp)[0] if case.has("argv0") else "zorvel"
        stdin = read_bytes(case.control("stdin")) if case.has("stdin") else b""
        result = subprocess.run([argv0] + case.arguments(tmp), executable=zorvel, cwd=tmp,
                                env=case.environment(tmp), input=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        failures = []
        expected_code = int(read_bytes(case.control("exit_code")).strip()) if case.has("exit_code") else 0
        if result.returncode != expected_code:
            failures.append("exit code %d, expected %d" % (result.returncode, expected_code))
        compare("standard output", substitute(read_bytes(case.control("expected")), tmp), result.stdout, failures)
        if case.has("expected_stderr"):
            compare("standard error", substitute(read_bytes(case.control("expected_stderr")), tmp),
                    result.stderr, failures)
        if case.has("expected_stderr.re"):
            pattern = substitute(read_bytes(case.control("expected_stderr.re")), tmp)
            if not re.fullmatch(pattern, result.stderr, re.DOTALL):
                failures.append("standard error does not match\n--- regex\n%r\n--- actual\n%r" % (pattern, result.stderr))
        check_after(case, tmp, failures)
        if failures:
            print("\n".join(failures))
            if result.stderr and not case.has("expected_stderr") and not case.has("expected_stderr.re"):
                print("--- standard error\n" + result.stderr.decode(errors="replace"))
            return 1
        return 0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--zorvel", required=True, help="the zorvel binary")
    parser.add_argument("--build", default="", help="the build folder, for \"{build}\" in case texts")
    parser.add_argument("case", help="a case directory or a .z file with its .expected")
    options = parser.parse_args()
    global BUILD_FOLDER
    BUILD_FOLDER = os.path.abspath(options.build) if options.build else ""
    sys.exit(run(os.path.abspath(options.zorvel), options.case))


if __name__ == "__main__":
    main()
