#!/usr/bin/env python3
"""Keeps "Making a game" (samples/minimal_game/README.md) true to the tree:

  every repository path the page names in backticks exists;
  every command block marked "checked: runs" runs from the source root with BUILD (the build
  folder) and DATA (a fresh folder) set, and exits 0 (a `cmake --build` line is not run inside
  the suite: each target it names must be one the build knows);
  every line of a block marked "checked: output" is in what those commands printed;
  every type and function the page names as `Name` or `runner::Name` is declared in the sources.

Usage: making_a_game_test.py ROOT BUILD. Prints one line per fault and exits 1 when there is any.
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT, BUILD = (os.path.abspath(p) for p in sys.argv[1:3])
PAGE = os.path.join(ROOT, 'samples/minimal_game/README.md')
TOPS = ('analytics/', 'app/', 'content/', 'core/', 'engine/', 'game/', 'persistence/',
        'platform/', 'runner/', 'samples/', 'scripts/', 'tests/', 'tools/')

text = open(PAGE, encoding='utf-8').read()
faults = []

# ---- Paths ----
for token in re.findall(r'`([^`\s]+)`', text):
    if token.startswith(TOPS) and not os.path.exists(os.path.join(ROOT, token.rstrip('/'))):
        faults.append('names a path that does not exist: %s' % token)

# ---- Names of the code ----
sources = []
for top in ('runner', 'samples/minimal_game', 'core', 'engine', 'analytics', 'game/progress',
            'platform/args'):
    for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
        for f in files:
            if f.endswith('.h'):
                sources.append(open(os.path.join(dirpath, f), encoding='utf-8').read())
code = '\n'.join(sources)
for name in set(re.findall(r'`(?:runner::|engine::)?([A-Z][A-Za-z]+)(?:\(\))?`', text)):
    if name in ('CMakeLists', 'BUILD', 'DATA', 'EMSCRIPTEN', 'NAME', 'WORD'):
        continue
    if not re.search(r'\b(class|struct|void|int|Result<\w*>|bool)\s+%s\b|\b%s\(' % (name, name), code) \
            and not re.search(r'\b%s\b' % name, code):
        faults.append('names %s, which no header declares' % name)

# ---- Commands ----
blocks = re.findall(r'<!-- checked: (runs|output) -->\s*```\w*\n(.*?)```', text, re.S)
ninja = open(os.path.join(BUILD, 'build.ninja'), encoding='utf-8').read()
output = ''
with tempfile.TemporaryDirectory() as data:
    for kind, body in blocks:
        if kind != 'runs':
            continue
        commands = body.replace('\\\n', ' ').splitlines()
        for command in commands:
            if not command.strip():
                continue
            if command.startswith('cmake --build'):
                for target in re.findall(r'--target ((?:[\w-]+ ?)+)', command)[0].split():
                    if not re.search(r'^build %s: ' % re.escape(target), ninja, re.M) and \
                            ('build ' + target + ':') not in ninja:
                        faults.append('builds a target the build does not know: %s' % target)
                continue
            run = subprocess.run(['bash', '-c', command], cwd=ROOT, capture_output=True, text=True,
                                 timeout=120, env=dict(os.environ, BUILD=BUILD, DATA=data))
            output += run.stdout + run.stderr
            if run.returncode != 0:
                faults.append('`%s` exits %d: %s' % (command, run.returncode, run.stdout + run.stderr))
printed = [line.strip() for line in output.splitlines()]
for kind, body in blocks:
    if kind == 'output':
        for line in body.splitlines():
            if line.strip() and line.strip() not in printed:
                faults.append('the page says the commands print "%s"; they did not:\n%s' %
                              (line.strip(), output))
if not blocks:
    faults.append('no checked command block')

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
