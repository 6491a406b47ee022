#!/usr/bin/env python3
"""Links state the layering: every room's include directives (quoted or bracketed, relative, #include_next;
none through a macro) name only rooms its CMakeLists.txt links directly, and it links no room that none of its
files include. With --libpq, libpq is included only where it is linked (the data-access layer). The
CMakeLists.txt files add every room after the rooms it links.

Usage: layering.py [--libpq] <source folder>   (exit status 1 and one line per fault)
       layering.py --self-test <source folder>  (a copy with wrong includes of every form must fail)"""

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


# An include directive (#include, #include_next, #import) with its bracket and path or a macro name, or
# something that may hide one: a comment, a string or character literal. Scanned in one pass, so that a
# directive inside a comment is not one and "//" inside a header name is no comment.
TOKEN = re.compile(r'''^[ \t]*\#[ \t]*(?:include_next|include|import)\b[ \t]*(?:([<"])([^>"\n]*)[>"]|(\w+))
                      | //[^\n]* | /\*.*?\*/ | "(?:\\.|[^"\\\n])*" ''' r"| '(?:\\.|[^'\\\n])*'", re.M | re.S | re.X)
LIBPQ = re.compile(r'(^|/)(libpq[-\w]*\.h|postgres_ext\.h|pg_config\w*\.h)$|(^|/)(postgresql|libpq)/')


def directives(text):
    """The include directives of a source text: (bracket, path, macro); spliced lines are joined."""
    text = re.sub(r'\\[ \t]*\n', '', text)
    return [(m.group(1), m.group(2), m.group(3)) for m in TOKEN.finditer(text) if m.group(1) or m.group(3)]


def target(src, path, bracket, name):
    """The included file as a path below src ("billing/rules/money.h"), or None when it lies outside.
    A quoted name is looked for beside the including file first, as the compiler does."""
    if bracket == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
        if os.path.exists(beside) or name.startswith('.'):
            rel = os.path.relpath(beside, src).replace(os.sep, '/')
            return None if rel.startswith('../') else rel
    rel = os.path.normpath(name).replace(os.sep, '/')
    return None if rel.startswith('../') or os.path.isabs(rel) else rel


def includes(src, room):
    found = {}   # included room -> first file naming it
    libpq = []
    macros = []
    for folder, _, files in os.walk(os.path.join(src, room)):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, '/')
            if room_of(rel) != room:
                continue   # a nested room (platform/...) answers for its own files
            for bracket, included, macro in directives(open(path, encoding='utf-8').read()):
                if macro:
                    macros.append(f'{rel}: includes through the macro {macro}, which cannot be checked')
                    continue
                if LIBPQ.search(included.strip()):
                    libpq.append(rel)
                    continue
                other = room_of(target(src, path, bracket, included.strip()) or '')
                if other and other != room:
                    found.setdefault(other, rel)
    return found, libpq, macros


def build_order(src, folder=''):
    """The rooms in the order the CMakeLists.txt files add them, nested rooms in their parent's place."""
    text = re.sub(r'#[^\n]*', '', open(os.path.join(src, folder, 'CMakeLists.txt'), encoding='utf-8').read())
    order = []
    for sub in re.findall(r'add_subdirectory\(\s*([\w/]+)\s*\)', text):
        room = f'{folder}/{sub}' if folder else sub
        order += [room] if room in ROOMS else build_order(src, room)
    return order


def check(src, libpq_rule):
    faults = []
    order = build_order(src)
    for i, room in enumerate(order):
        for other in sorted(links(src, room)[0]):
            if other in order[i:]:
                faults.append(f'add_subdirectory order: {room} comes before {other}, which it links')
    for room in ROOMS:
        if not os.path.exists(os.path.join(src, room, 'CMakeLists.txt')):
            continue
        deps, links_pq = links(src, room)
        used, pq_files, macros = includes(src, room)
        faults += macros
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


WRONG = 'reports/reportdialogs.cpp'
TO_BILLING = f'{WRONG}: includes billing, which reports/CMakeLists.txt does not link'
TO_LIBPQ = f'{WRONG}: includes libpq outside the data-access layer'
# Lines added to a file of a room that links neither billing nor libpq, and the fault each must give.
SELF_TEST_CASES = [
    ('#include "billing/rules/money.h"', TO_BILLING),
    ('#include <billing/rules/money.h>', TO_BILLING),
    ('  #  include   <billing/rules/money.h>   // money', TO_BILLING),
    ('#include "../billing/rules/money.h"', TO_BILLING),
    ('#include "reports/../billing/rules/money.h"', TO_BILLING),
    ('#include_next <billing//rules/money.h>', TO_BILLING),
    ('#include \\\n    "billing/rules/money.h"', TO_BILLING),
    ('#include <libpq-fe.h>', TO_LIBPQ),
    ('#include <postgresql/libpq-fe.h>', TO_LIBPQ),
    ('#include "libpq-fe.h"', TO_LIBPQ),
    ('#include <libpq/libpq-fs.h>', TO_LIBPQ),
    ('#define MONEY "billing/rules/money.h"\n#include MONEY',
     f'{WRONG}: includes through the macro MONEY, which cannot be checked'),
    ('// #include "billing/rules/money.h"', None),
    ('/*\n#include <libpq-fe.h>\n*/', None),
    ('const char *s = "/*"; // */\n#include "billing/rules/money.h"', TO_BILLING),
    ('#include <sys/stat.h>', None),
]


def self_test(src):
    """Every form of a wrong include in a copy of the tree is found, and only it."""
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, 'src')
        shutil.copytree(src, copy, ignore=shutil.ignore_patterns('*.ui', '*.qrc', '*.png'))
        before = check(copy, True)
        if before:
            failures.append(f'the copy is not clean: {before}')
        wrong = os.path.join(copy, WRONG)
        original = open(wrong, encoding='utf-8').read()
        for line, expected in SELF_TEST_CASES:
            with open(wrong, 'w', encoding='utf-8') as f:
                f.write(original + line + '\n')
            got = check(copy, True)
            if got != ([expected] if expected else []):
                failures.append(f'{line!r}: {got}')
        with open(wrong, 'w', encoding='utf-8') as f:
            f.write(original)
        # A room added before one it links: billing before reports, db before sys.
        for folder, first, second, expected in [
                ('', 'reports', 'billing', 'billing comes before reports'),
                ('platform', 'sys', 'db', 'platform/db comes before platform/sys')]:
            rooms = os.path.join(copy, folder, 'CMakeLists.txt')
            text = open(rooms, encoding='utf-8').read()
            pair = f'add_subdirectory({first})\nadd_subdirectory({second})\n'
            with open(rooms, 'w', encoding='utf-8') as f:
                f.write(text.replace(pair, f'add_subdirectory({second})\nadd_subdirectory({first})\n'))
            got = check(copy, True)
            if pair not in text or got != [f'add_subdirectory order: {expected}, which it links']:
                failures.append(f'{second} before {first}: {got}')
            with open(rooms, 'w', encoding='utf-8') as f:
                f.write(text)
        with open(wrong, 'w', encoding='utf-8') as f:
            f.write(original + SELF_TEST_CASES[0][0] + '\n')
        out = subprocess.run([sys.executable, __file__, '--libpq', copy], capture_output=True, text=True)
        if out.returncode != 1 or out.stdout.strip() != TO_BILLING:
            failures.append(f'the command line: {out.returncode} {out.stdout.strip()!r}')
    for f in failures:
        print('not reported as expected:', f)
    return 1 if failures else 0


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
