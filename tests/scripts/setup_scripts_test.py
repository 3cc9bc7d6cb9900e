#!/usr/bin/env python3
"""The set-up and test commands as a developer's machine sees them.

scripts/install-deps runs with every package reported missing and with apt-get, sudo and
systemctl replaced by recorders, so the test sees exactly what it would do to a machine: it may
add packages, never remove, stop or disable anything, and never install chrony (on Debian that
removes systemd-timesyncd). scripts/test runs in a copy of its folder against a tiny CTest tree
of one test: a filter that matches no test must fail the run, one that matches must pass.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", ".."))


def write_tool(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC | stat.S_IXGRP | stat.S_IXOTH)


class InstallDeps(unittest.TestCase):
    def test_adds_packages_and_leaves_the_machines_services_alone(self):
        with tempfile.TemporaryDirectory() as tmp:
            tools = os.path.join(tmp, "bin")
            os.mkdir(tools)
            log = os.path.join(tmp, "calls.log")
            record = 'echo "$(basename "$0") $*" >> "%s"' % log
            write_tool(tools, "dpkg-query", "exit 1")  # every package missing
            write_tool(tools, "apt-get", record)
            write_tool(tools, "systemctl", record)
            write_tool(tools, "service", record)
            write_tool(tools, "invoke-rc.d", record)
            write_tool(tools, "sudo", record + '\nexec "$@"')
            env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"])
            run = subprocess.run(["bash", os.path.join(ROOT, "scripts", "install-deps")],
                                 env=env, capture_output=True, text=True, timeout=60)
            self.assertEqual(run.returncode, 0, run.stderr)
            calls = []
            if os.path.exists(log):
                with open(log) as f:
                    calls = f.read().splitlines()
            installs = [c for c in calls if c.startswith("apt-get") and " install " in f" {c} "]
            self.assertTrue(installs, f"nothing was installed: {calls}")
            for call in calls:
                words = call.split()
                self.assertNotIn(words[0], ("systemctl", "service", "invoke-rc.d"), call)
                if words[0] == "apt-get":
                    for verb in ("remove", "purge", "autoremove"):
                        self.assertNotIn(verb, words, call)
            for call in installs:
                self.assertNotIn("chrony", call.split(), call)


class TestCommand(unittest.TestCase):
    def run_test_command(self, *ctest_args):
        with tempfile.TemporaryDirectory() as tmp:
            os.mkdir(os.path.join(tmp, "scripts"))
            shutil.copy(os.path.join(ROOT, "scripts", "test"), os.path.join(tmp, "scripts", "test"))
            write_tool(os.path.join(tmp, "scripts"), "install-deps", "exit 0")
            tools = os.path.join(tmp, "bin")
            os.mkdir(tools)
            write_tool(tools, "cmake", "exit 0")  # nothing to configure or build here
            with open(os.path.join(tmp, "CMakePresets.json"), "w") as f:
                f.write('{"version": 6, "configurePresets": [{"name": "debug", "generator": "Ninja",'
                        ' "binaryDir": "${sourceDir}/build/debug"}],'
                        ' "testPresets": [{"name": "debug", "configurePreset": "debug"}]}')
            build = os.path.join(tmp, "build", "debug")
            os.makedirs(build)
            with open(os.path.join(build, "CTestTestfile.cmake"), "w") as f:
                f.write("add_test(OnlyTest /bin/true)\n")
            env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"], VELMORA_WEB_TEST="0")
            return subprocess.run(["bash", os.path.join(tmp, "scripts", "test"), "debug", *ctest_args],
                                  env=env, capture_output=True, text=True, timeout=120)

    def test_a_filter_that_matches_no_test_fails(self):
        run = self.run_test_command("-R", "NoSuchTest")
        self.assertNotEqual(run.returncode, 0, run.stdout + run.stderr)

    def test_a_filter_that_matches_passes(self):
        run = self.run_test_command("-R", "OnlyTest")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
