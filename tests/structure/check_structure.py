#!/usr/bin/env python3
"""The structure of the tree, checked from its sources and CMakeLists:

  layers    no include points up: game -> framework -> engine -> platform (the programs above all);
            within the framework, a folder includes only the framework folders below it
            (FRAMEWORK_LAYER); the core engine targets include no engine package; no target
            includes another target's internal/ headers;
  links     every include of a target is covered by what it declares: its own folder, a velmora
            target it links (the public links of those, transitively), or the package it links;
  listing   every folder with a CMakeLists.txt is added by its parent, every .cpp of a folder that
            lists its SOURCES is listed (a browser variant foo_web.cpp through its foo.cpp, which
            it replaces in that build);
  failures  no `std::string& error` (or `*`) parameter outside the reflection codec's hooks, no
            plain assert (VELMORA_ASSERT is the one assertion).

Prints one line per fault and exits 1 when there is any. Usage: check_structure.py ROOT
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
SOURCE_TOPS = ['platform', 'engine', 'samples', 'sdk', 'devlog', 'core', 'persistence', 'time',
               'bignum', 'analytics', 'util', 'runner', 'game', 'app', 'tools', 'tests', 'bench',
               'fuzz']
LAYER = {'platform': 0, 'engine': 1, 'sdk': 1, 'samples': 2, 'devlog': 3, 'core': 3,
         'persistence': 3, 'time': 3, 'bignum': 3, 'analytics': 3, 'util': 3, 'runner': 3,
         'game': 4, 'app': 5, 'tools': 5,
         # A game of its own on the runner, kept beside the renderer's samples as the smallest example.
         'samples/minimal_game': 5}
# The framework's own order: a folder includes only folders of a lower number (never one of its
# own number), so the folder graph has no cycle. The runner every game's main calls is its top.
FRAMEWORK_LAYER = {'devlog': 0, 'bignum': 1, 'persistence': 1, 'time': 1, 'core': 2, 'util': 2,
                   'analytics': 3, 'runner': 4}
# The reflection codec: its Read/Write hooks, and the registry's entry points into them, build an
# error text on the way down a recursive walk (CONVENTIONS.md, Failures).
CODEC_FOLDERS = ('platform/registry/',)
# Out-parameter APIs still to turn into Results, until the programs' argument handling is redone.
ERROR_PARAMETERS_STILL_TO_TURN = {
    'app/command_line.h', 'app/command_line.cpp', 'app/replay_session.h', 'app/replay_session.cpp',
}


def layer_of(path):
    """The LAYER entry that `path` (a folder or an include) falls under: its longest listed prefix."""
    parts = path.split('/')
    for n in range(len(parts), 0, -1):
        key = '/'.join(parts[:n])
        if key in LAYER:
            return key
    return None

# Includes of the core engine targets that still reach a package, until they are turned round.
PACKAGE_INCLUDES_STILL_TO_TURN = {
    ('engine/input', 'engine/packages/touch'),
    ('engine/ui', 'engine/packages/touch'),
}
# A library header (its first path part, or the file name) -> the CMake name that provides it.
EXTERNAL = [
    (r'SDL\.h|SDL_\w+\.h', 'SDL2::SDL2'),
    (r'epoxy/', 'PkgConfig::EPOXY'),
    (r'imgui|backends/imgui', 'PkgConfig::IMGUI'),
    (r'stb_|stb/', 'PkgConfig::STB'),
    (r'bt\w+\.h|BulletCollision/|BulletDynamics/|LinearMath/', 'velmora::bullet'),
    (r'sqlite3\.h', 'SQLite::SQLite3'),
    (r'pugixml\.hpp', 'pugixml::pugixml'),
    (r'zlib\.h', 'ZLIB::ZLIB'),
    (r'openssl/', 'OpenSSL::Crypto'),
    (r'gmpxx\.h|gmp\.h', 'PkgConfig::GMP'),
    (r'pcre2\.h', 'PkgConfig::PCRE2'),
    (r'nlohmann/', 'nlohmann_json::nlohmann_json'),
    (r'glm/', 'glm::glm'),
    (r'boost/', 'Boost::headers'),
    (r'CLI/', 'CLI11::CLI11'),
    (r'gtest/|gmock/', 'GTest'),
    (r'benchmark/', 'benchmark'),
    (r'Detour\w*\.h|Recast\w*\.h|recastnavigation/', 'RECAST'),
]
CALL = re.compile(r'velmora_(library|test|bench|executable|fuzz)\s*\(([^)]*)\)', re.S)

faults = []


def rel(path):
    return os.path.relpath(path, ROOT).replace(os.sep, '/')


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


# ---- Targets: one per folder with a CMakeLists.txt that declares one ----
folders = {}  # folder -> {'kind', 'deps' (all declared), 'public' (propagated), 'sources'}
for top in SOURCE_TOPS:
    for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, top)):
        dirnames[:] = sorted(d for d in dirnames if not d.startswith('.'))
        if 'CMakeLists.txt' not in filenames:
            continue
        text = read(os.path.join(dirpath, 'CMakeLists.txt'))
        variables = {m.group(1): m.group(2) for m in re.finditer(r'set\((\w+)\s+([^)]*)\)', text)}
        for name, value in variables.items():
            text = text.replace('${%s}' % name, value)
        folder = rel(dirpath)
        info = {'text': text, 'kind': None, 'deps': set(), 'public': set(), 'sources': None}
        # A folder with two programs (app/) counts as one target with what both declare.
        for m in CALL.finditer(text):
            info['kind'] = info['kind'] or m.group(1)
            body = re.sub(r'#[^\n]*', '', m.group(2)).replace('${VELMORA_ROOT}', ROOT)
            words = body.split()
            section = None
            for w in words:
                if w in ('SOURCES', 'DEPS', 'PRIVATE_DEPS', 'LABELS', 'RUNS'):
                    section = w
                    if w == 'SOURCES' and info['sources'] is None:
                        info['sources'] = []
                    continue
                if section == 'SOURCES':
                    info['sources'].append(w)
                elif section in ('DEPS', 'PRIVATE_DEPS'):
                    info['deps'].add(w)
                    if section == 'DEPS' and info['kind'] == 'library':
                        info['public'].add(w)
            # Other link lines of the same file (the programs' extra links).
            for extra in re.finditer(r'target_link_libraries\(\S+\s+(?:PUBLIC|PRIVATE|INTERFACE)?([^)]*)\)', text):
                info['deps'].update(w for w in extra.group(1).split() if '::' in w)
        folders[folder] = info

name_to_folder = {'velmora::' + f.replace('/', '_'): f for f in folders}


def owner(path):
    """The folder whose target holds `path` (a repository-relative file)."""
    d = os.path.dirname(path)
    while d:
        if d in folders and folders[d]['kind'] in ('library',):
            return d
        d = os.path.dirname(d)
    return None


def covered(folder):
    """What `folder`'s target may include: itself, its links and their public links."""
    seen, names = set(), set()
    stack = [folder]
    first = True
    while stack:
        f = stack.pop()
        if f in seen:
            continue
        seen.add(f)
        links = folders[f]['deps'] if first else folders[f]['public']
        first = False
        for d in links:
            names.add(d)
            if d in name_to_folder:
                stack.append(name_to_folder[d])
    # Sources compiled straight into the target (the fuzz targets' instrumented libraries).
    for s in folders[folder]['sources'] or []:
        p = os.path.normpath(os.path.join(ROOT, folder, s))
        o = owner(rel(p))
        if o and o != folder:
            seen.add(o)
    kind = folders[folder]['kind']
    if kind == 'test':
        names.update({'GTest', 'Threads::Threads'})
    if kind == 'bench':
        names.add('benchmark')
    if 'velmora::bullet' in names:
        names.add('velmora::bullet')
    if any(n.startswith('velmora::engine_packages_navigation') for n in names) or folder == 'engine/packages/navigation':
        names.add('RECAST')
    return seen, names


# ---- Includes ----
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
for folder, info in sorted(folders.items()):
    if not info['kind']:
        continue
    reach, names = covered(folder)
    files = []
    for entry in sorted(os.listdir(os.path.join(ROOT, folder))):
        p = os.path.join(ROOT, folder, entry)
        if os.path.isfile(p) and entry.endswith(('.h', '.cpp')):
            files.append(p)
        if os.path.isdir(p) and entry == 'internal':
            files += [os.path.join(p, e) for e in sorted(os.listdir(p)) if e.endswith(('.h', '.cpp'))]
    # Sources named from elsewhere (a test folder that compiles a tool's source).
    for s in info['sources'] or []:
        p = os.path.normpath(os.path.join(ROOT, folder, s))
        if p not in files and os.path.isfile(p):
            files.append(p)
    top = layer_of(folder)
    for path in files:
        text = read(path)
        for m in INCLUDE.finditer(text):
            quote, target = m.group(1), m.group(2)
            where = '%s: #include %s%s%s' % (rel(path), quote, target, '"' if quote == '"' else '>')
            if quote == '"':
                tfile = os.path.join(ROOT, target)
                if not os.path.isfile(tfile):
                    continue  # a local include resolved next to the file, or generated
                ttop = layer_of(target)
                if top in LAYER and ttop in LAYER and LAYER[ttop] > LAYER[top]:
                    faults.append('%s points up (%s above %s)' % (where, ttop, top))
                if (top in FRAMEWORK_LAYER and ttop in FRAMEWORK_LAYER and ttop != top and
                        FRAMEWORK_LAYER[ttop] >= FRAMEWORK_LAYER[top]):
                    faults.append('%s: %s may not include %s (the framework\'s order)' %
                                  (where, top, ttop))
                towner = owner(target)
                # The harnesses (tests, benchmarks, fuzzers) may reach a target's internals.
                if ('/internal/' in target and towner != folder and
                        not folder.startswith(('tests/', 'bench/', 'fuzz/'))):
                    faults.append('%s: the internal header of another target' % where)
                if (top == 'engine' and not folder.startswith('engine/packages') and towner
                        and towner.startswith('engine/packages') and
                        (folder, towner) not in PACKAGE_INCLUDES_STILL_TO_TURN):
                    faults.append('%s: a core engine target includes a package' % where)
                if towner and towner not in reach:
                    faults.append('%s: %s does not link velmora::%s' %
                                  (where, folder, towner.replace('/', '_')))
            else:
                for pattern, provider in EXTERNAL:
                    if re.match(pattern, target):
                        if provider not in names:
                            faults.append('%s: %s does not link %s' % (where, folder, provider))
                        break

# ---- Listing ----
for folder, info in sorted(folders.items()):
    parent = os.path.dirname(folder) or None
    added = (re.search(r'add_subdirectory\(\s*%s\s*\)' % re.escape(os.path.basename(folder)),
                       folders[parent]['text'] if parent in folders else read(os.path.join(ROOT, 'CMakeLists.txt')))
             is not None)
    if not added:
        faults.append('%s/CMakeLists.txt: not added by %s/CMakeLists.txt' % (folder, parent or '.'))
    if info['sources'] is not None:
        own = sorted(e for e in os.listdir(os.path.join(ROOT, folder)) if e.endswith('.cpp'))
        for cpp in own:
            listed_as = cpp[:-len('_web.cpp')] + '.cpp' if cpp.endswith('_web.cpp') else cpp
            if listed_as not in info['sources']:
                faults.append('%s/%s: not in the SOURCES of %s/CMakeLists.txt' % (folder, cpp, folder))
    for sub in sorted(os.listdir(os.path.join(ROOT, folder))):
        if os.path.isdir(os.path.join(ROOT, folder, sub)) and sub != 'internal':
            has_list = any('CMakeLists.txt' in fs for _, _, fs in os.walk(os.path.join(ROOT, folder, sub)))
            if has_list and sub not in [os.path.basename(f) for f in folders if os.path.dirname(f) == folder]:
                faults.append('%s/%s: holds CMakeLists below but none of its own' % (folder, sub))

# ---- Failures ----
# A parameter (after "(" or ","), not a const input and not a return type.
ERROR_PARAMETER = re.compile(r'[(,]\s*std::string\s*[&*]\s*(\w*(?:error|why)\w*)\s*(?=[,)=])', re.I)
PLAIN_ASSERT = re.compile(r'(?<![\w.>:])assert\s*\(|#\s*include\s*<(?:cassert|assert\.h)>')
# A codec hook: Read or Write of a ValueCodec, declared in it or defined out of line.
HOOK = re.compile(r'(?:\bstatic\s+bool\s+|ValueCodec<.*>::)(?:Read|Write)\s*\([^;{]*$', re.S)


def code_only(text):
    """The text with comments and string literals blanked, so that prose never counts."""
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"',
                  lambda m: ' ' * len(m.group(0)) if '\n' not in m.group(0) else
                  re.sub(r'[^\n]', ' ', m.group(0)), text, flags=re.S)


for top in SOURCE_TOPS:
    for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, top)):
        dirnames[:] = sorted(d for d in dirnames if not d.startswith('.'))
        for name in sorted(filenames):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(dirpath, name)
            where = rel(path)
            text = code_only(read(path))
            for m in PLAIN_ASSERT.finditer(text):
                line = text.count('\n', 0, m.start()) + 1
                faults.append('%s:%d: a plain assert (VELMORA_ASSERT is the one assertion)' %
                              (where, line))
            if where.startswith(CODEC_FOLDERS) or where in ERROR_PARAMETERS_STILL_TO_TURN:
                continue
            for m in ERROR_PARAMETER.finditer(text):
                head = text[max(0, text.rfind(';', 0, m.start()), text.rfind('}', 0, m.start()),
                                text.rfind('{', 0, m.start())) + 1:m.start() + 1]
                if HOOK.search(head):
                    continue
                start = text.index('std::string', m.start())
                line = text.count('\n', 0, start) + 1
                faults.append('%s:%d: an error out-parameter `%s` (return a platform::Result)' %
                              (where, line, ' '.join(text[start:m.end()].split())))

for f in faults:
    print(f)
print('%d faults in %d targets' % (len(faults), sum(1 for i in folders.values() if i['kind'])))
sys.exit(1 if faults else 0)
