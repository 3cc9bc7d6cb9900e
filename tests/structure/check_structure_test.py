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
    'CMakeLists.txt': 'add_subdirectory(platform)\nadd_subdirectory(engine)\nadd_subdirectory(devlog)\n'
                      'add_subdirectory(core)\nadd_subdirectory(game)\n',
    'platform/CMakeLists.txt': 'add_subdirectory(event)\n',
    'platform/event/CMakeLists.txt': 'velmora_library(SOURCES event.cpp DEPS glm::glm)\n',
    'platform/event/event.h': '#include <glm/vec2.hpp>\n',
    'platform/event/event.cpp': '#include "platform/event/event.h"\n',
    # The browser's variant, listed through the desktop file it replaces there.
    'platform/event/event_web.cpp': '#include "platform/event/event.h"\n',
    'engine/CMakeLists.txt': 'velmora_library(SOURCES runtime.cpp DEPS velmora::platform_event)\n'
                             'add_subdirectory(packages)\n',
    'engine/runtime.h': '#include "platform/event/event.h"\n',
    # Prose and other assertions are no plain assert.
    'engine/runtime.cpp': '#include "engine/runtime.h"\n#include <glm/vec2.hpp>\n'
                          '// never assert(x) here\nstatic_assert(true);\n'
                          'void F(int x) { VELMORA_ASSERT(x, "assert(x)"); }\n',
    'engine/packages/CMakeLists.txt': 'add_subdirectory(touch)\n',
    'engine/packages/touch/CMakeLists.txt': 'velmora_library(SOURCES touch.cpp DEPS velmora::engine)\n',
    'engine/packages/touch/touch.h': '#include "engine/runtime.h"\n',
    'engine/packages/touch/touch.cpp': '#include "engine/packages/touch/touch.h"\n'
                                       '#include "engine/packages/touch/internal/state.h"\n',
    'engine/packages/touch/internal/state.h': '\n',
    # The framework's order: core above devlog.
    'devlog/CMakeLists.txt': 'velmora_library(SOURCES log.cpp DEPS velmora::engine)\n',
    'devlog/log.h': '#include "engine/runtime.h"\n',
    'devlog/log.cpp': '#include "devlog/log.h"\n',
    'core/CMakeLists.txt': 'velmora_library(SOURCES core.cpp DEPS velmora::devlog)\n',
    'core/core.h': '#include "devlog/log.h"\n',
    'core/core.cpp': '#include "core/core.h"\n',
    # A codec hook keeps its error text; an input named error is no out-parameter.
    'game/codec.h': 'template <> struct ValueCodec<Speed> {\n'
                    '  static bool Read(Speed& out, const Value& in, const TypeRegistry&,\n'
                    '                   std::string& error);\n};\n'
                    'void Report(const std::string& error);\n',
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
            'devlog/log.cpp': '#include "devlog/log.h"\n#include "core/core.h"\n',
            'game/player.cpp': '#include "engine/packages/touch/internal/state.h"\n',
            'game/loader.h': '#include <cassert>\nbool Load(int slot,\n          std::string& error);\n'
                             'inline void Check(int x) { assert(x > 0); }\n',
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
            'devlog/log.cpp: #include "core/core.h": devlog may not include core (the framework\'s order)',
            'game/player.cpp: #include "engine/packages/touch/internal/state.h": the internal header of another target',
            'game/loader.h:1: a plain assert (VELMORA_ASSERT is the one assertion)',
            'game/loader.h:4: a plain assert (VELMORA_ASSERT is the one assertion)',
            'game/loader.h:3: an error out-parameter `std::string& error` (return a platform::Result)',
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
