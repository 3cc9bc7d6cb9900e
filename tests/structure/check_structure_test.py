#!/usr/bin/env python3
"""The structure check on a small tree with one fault of each kind, and on the same tree mended."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_structure.py')


def tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)


def run(root):
    r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return r.returncode, r.stdout


SOUND = {
    'CMakeLists.txt': 'add_subdirectory(platform)\nadd_subdirectory(engine)\nadd_subdirectory(game)\n',
    'platform/CMakeLists.txt': 'add_subdirectory(event)\n',
    'platform/event/CMakeLists.txt': 'velmora_library(SOURCES event.cpp DEPS glm::glm)\n',
    'platform/event/event.h': '#include <glm/vec2.hpp>\n',
    'platform/event/event.cpp': '#include "platform/event/event.h"\n',
    # The browser's variant, listed through the desktop file it replaces there.
    'platform/event/event_web.cpp': '#include "platform/event/event.h"\n',
    'engine/CMakeLists.txt': 'velmora_library(SOURCES runtime.cpp DEPS velmora::platform_event)\n'
                             'add_subdirectory(packages)\n',
    'engine/runtime.h': '#include "platform/event/event.h"\n',
    'engine/runtime.cpp': '#include "engine/runtime.h"\n#include <glm/vec2.hpp>\n',
    'engine/packages/CMakeLists.txt': 'add_subdirectory(touch)\n',
    'engine/packages/touch/CMakeLists.txt': 'velmora_library(SOURCES touch.cpp DEPS velmora::engine)\n',
    'engine/packages/touch/touch.h': '#include "engine/runtime.h"\n',
    'engine/packages/touch/touch.cpp': '#include "engine/packages/touch/touch.h"\n',
    'game/CMakeLists.txt': 'velmora_library(SOURCES player.cpp DEPS velmora::engine_packages_touch)\n',
    'game/player.cpp': '#include "engine/packages/touch/touch.h"\n#include "platform/event/event.h"\n',
}


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        tree(root, SOUND)
        code, out = run(root)
        if code != 0:
            failures.append('the sound tree fails:\n' + out)
        tree(root, {
            'platform/event/event.cpp': '#include "platform/event/event.h"\n#include "game/player.h"\n',
            'game/player.h': '\n',
            'engine/runtime.cpp': '#include "engine/runtime.h"\n#include "engine/packages/touch/touch.h"\n',
            'engine/packages/touch/touch.cpp': '#include "engine/packages/touch/touch.h"\n#include <SDL.h>\n',
            'game/enemy.cpp': '\n',
            'game/bot_web.cpp': '\n',
            'game/ai/CMakeLists.txt': 'velmora_library(SOURCES ai.cpp)\n',
            'game/ai/ai.cpp': '\n',
        })
        code, out = run(root)
        expected = [
            'platform/event/event.cpp: #include "game/player.h" points up (game above platform)',
            'engine/runtime.cpp: #include "engine/packages/touch/touch.h": a core engine target includes a package',
            'engine/runtime.cpp: #include "engine/packages/touch/touch.h": engine does not link velmora::engine_packages_touch',
            'engine/packages/touch/touch.cpp: #include <SDL.h>: engine/packages/touch does not link SDL2::SDL2',
            'game/enemy.cpp: not in the SOURCES of game/CMakeLists.txt',
            'game/bot_web.cpp: not in the SOURCES of game/CMakeLists.txt',
            'game/ai/CMakeLists.txt: not added by game/CMakeLists.txt',
        ]
        if code != 1:
            failures.append('the faulty tree passes:\n' + out)
        for line in expected:
            if line not in out.splitlines():
                failures.append('missing: ' + line + '\n' + out)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
