#!/usr/bin/env python3
"""content/README.md's "Adding a level", step by step, on a copy of the shipped content.

The scene is the one the section shows: written where step 1 says, listed in the build list
(step 2), named in the last chapter (step 3); the checker passes it (step 4) and the bot wins it
(step 5). The same level with its title left out, or with a target off the floor, fails the
checker with one line that says so.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER, SPINSLICE, CONTENT = sys.argv[1:4]
README = os.path.join(CONTENT, "README.md")


def section():
    with open(README) as f:
        text = f.read()
    start = text.index("## Adding a level")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


class AddingALevel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        steps = section()
        cls.scene_path = re.search(r"`content/(scenes/[a-z0-9_]+\.json)`", steps).group(1)
        cls.level = json.loads(re.search(r"```json\n(.*?)```", steps, re.S).group(1))
        cls.stem = os.path.splitext(os.path.basename(cls.scene_path))[0]

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.content = os.path.join(self.tmp.name, "content")
        shutil.copytree(CONTENT, self.content)

    def tearDown(self):
        self.tmp.cleanup()

    def add(self, level):
        """Steps 1 to 3; the level's build index."""
        with open(os.path.join(self.content, self.scene_path), "w") as f:
            json.dump(level, f, indent=2)
        build_path = os.path.join(self.content, "build.json")
        with open(build_path) as f:
            build = json.load(f)
        build["scenes"].append(self.scene_path)
        with open(build_path, "w") as f:
            json.dump(build, f, indent=2)
        chapters_path = os.path.join(self.content, "resources", "chapters.json")
        with open(chapters_path) as f:
            chapters = json.load(f)
        chapters["fields"]["chapters"][-1]["levels"].append(self.stem)
        with open(chapters_path, "w") as f:
            json.dump(chapters, f, indent=2)
        return len(build["scenes"]) - 1

    def check(self):
        return subprocess.run([CHECKER, "--content", self.content], capture_output=True,
                              text=True, timeout=120)

    def test_the_sections_level_passes_the_checker_and_the_bot_wins_it(self):
        index = self.add(self.level)
        run = self.check()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("content: all files sound", run.stdout)
        data = os.path.join(self.tmp.name, "data")
        os.mkdir(data)
        play = subprocess.run([SPINSLICE, "--headless", "--autoplay", "--level", str(index),
                               "--levels", "1", "--seed", "1", "--content", self.content,
                               "--data-dir", data], capture_output=True, text=True, timeout=300)
        self.assertEqual(play.returncode, 0, play.stdout + play.stderr)
        self.assertRegex(play.stdout, rf"level {index}: won in [0-9.]+ s game time")

    def test_a_level_that_breaks_the_rigs_contract_fails_the_checker(self):
        for name, change, expected in [
                ("no title", lambda l: l["overrides"].pop("Canvas/Level Title"), "no title"),
                ("a target off the floor",
                 lambda l: l["objects"][-1]["transform"].update({"position": [0, 0.5, 30]}),
                 "lies outside the arena")]:
            with self.subTest(fault=name):
                self.tearDown()
                self.setUp()
                level = json.loads(json.dumps(self.level))
                change(level)
                self.add(level)
                run = self.check()
                self.assertEqual(run.returncode, 1, run.stdout)
                lines = run.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, run.stderr)
                self.assertTrue(lines[0].startswith(self.scene_path + ": "), lines[0])
                self.assertIn(expected, lines[0])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
