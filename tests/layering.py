#!/usr/bin/env python3
"""Links state the layering: every room's #include "room/..." lines name only rooms its CMakeLists.txt
links directly, and it links no room that none of its files include. With --libpq, libpq is included only
where it is linked (the data-access layer).

Usage: layering.py [--libpq] <source folder>   (exit status 1 and one line per fault)
       layering.py --self-test <source folder>  (a copy with a report including billing must fail)"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOMS = ['platform/db', 'platform/report', 'platform/sys', 'data', 'forms', 'billing', 'collection',
         'reports', 'backup', 'app']
TARGETS = {'tornak_platform': ['platform/db', 'platform/report', 'platform/sys'],
           'tornak_db': ['platform/db'], 'tornak_report': ['platform/report'], 'tornak_sys': ['platform/sys']}
for r in ROOMS:
    TARGETS.setdefault('tornak_' + r.split('/')[-1], [r])


def room_of(path):
    best = None
    for r in ROOMS:
        if path == r or path.startswith(r + '/'):
            if best is None or len(r) > len(best):
                best = r
    return best


def links(src, room):
    text = open(os.path.join(src, room, 'CMakeLists.txt'), encoding='utf-8').read()
    text = re.sub(r'#[^\n]*', '', text)
    m = re.search(r'tornak_room\(\s*\w+\s*(?:DEPS([^)]*))?\)', text)
    deps, libpq = set(), 'PkgConfig::PQ' in text
    for word in (m.group(1) or '').split() if m else []:
        for r in TARGETS.get(word, []):
            deps.add(r)
    return deps, libpq


def includes(src, room):
    found = {}   # included room -> first file naming it
    libpq = []
    for folder, _, files in os.walk(os.path.join(src, room)):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            if room_of(os.path.relpath(path, src).replace(os.sep, '/')) != room:
                continue   # a nested room (platform/...) answers for its own files
            for line in open(path, encoding='utf-8'):
                m = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
                if m:
                    other = room_of(m.group(1))
                    if other and other != room:
                        found.setdefault(other, os.path.relpath(path, src))
                elif re.match(r'\s*#\s*include\s*<libpq-fe\.h>', line):
                    libpq.append(os.path.relpath(path, src))
    return found, libpq


def check(src, libpq_rule):
    faults = []
    for room in ROOMS:
        if not os.path.exists(os.path.join(src, room, 'CMakeLists.txt')):
            continue
        deps, links_pq = links(src, room)
        used, pq_files = includes(src, room)
        for other, path in sorted(used.items()):
            if other not in deps:
                faults.append(f'{path}: includes {other}, which {room}/CMakeLists.txt does not link')
        for other in sorted(deps - set(used)):
            # The platform is linked as one piece.
            if other.startswith('platform/') and any(u.startswith('platform/') for u in used):
                continue
            faults.append(f'{room}/CMakeLists.txt: links {other}, which no file of {room} includes')
        for path in pq_files if libpq_rule else []:
            if not links_pq:
                faults.append(f'{path}: includes libpq outside the data-access layer')
    return faults


def self_test(src):
    """A wrong include in a copy of the tree is found, and only it."""
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, 'src')
        shutil.copytree(src, copy, ignore=shutil.ignore_patterns('*.ui', '*.qrc', '*.png'))
        before = check(copy, False)
        wrong = os.path.join(copy, 'reports', 'reportdialogs.cpp')
        with open(wrong, 'a', encoding='utf-8') as f:
            f.write('#include "billing/rules/money.h"\n')
        after = check(copy, False)
        out = subprocess.run([sys.executable, __file__, copy], capture_output=True, text=True)
    expected = 'reports/reportdialogs.cpp: includes billing, which reports/CMakeLists.txt does not link'
    if before or after != [expected] or out.returncode != 1 or out.stdout.strip() != expected:
        print('the wrong include was not reported as expected:', before, after, out.returncode, out.stdout)
        return 1
    print(expected)
    return 0


def main():
    args = sys.argv[1:]
    libpq_rule = '--libpq' in args
    if '--self-test' in args:
        return self_test([a for a in args if not a.startswith('--')][0])
    paths = [a for a in args if not a.startswith('--')]
    src = paths[0] if paths else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
    faults = check(src, libpq_rule)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
