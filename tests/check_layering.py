#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The libraries link only downward.

Reads the built static archives with nm: a library that takes a symbol
defined in a library on its own floor or above fails the check, and so does
any circle, which always takes one such symbol. Then reads the sources: a
file includes no header of a library on its own floor or above (the form's
folders included: nothing below the form includes ui/).

    check_layering.py SOURCE_DIR BUILD_DIR [NM [SYSTEM]]

The table of floors below is the one place that says which library stands
where; a new library gets a row (its archive is looked for in the build).

What is Windows's own lies in files of its own under platform/, named
*_windows.cpp, which CMake builds for Windows only: no other file includes a
Windows header, and none of them an X11, Wayland, xkb or PulseAudio one.
With SYSTEM Windows (CMake's name of the system built for), no archive
takes a symbol of those libraries either.
"""
import os
import pathlib
import re
import subprocess
import sys

# library: (floor, its folders from the repository's root). A library may take
# symbols from, and include headers of, libraries on lower floors only.
FLOORS = {
    "kx_runtime": (1, ["platform/runtime"]),
    "kx_artwork": (1, []),
    "kx_artwork_drawing": (4, ["tools/artwork"]),
    "kx_input": (2, ["platform/input"]),
    "kx_lifecycle": (2, ["platform/lifecycle"]),
    "kx_clock": (2, ["stopwatch/clock"]),
    "kx_time_entries": (2, ["session/time_entries"]),
    "kx_turns": (2, ["scramble/turns"]),
    "kx_stackmat": (2, ["stopwatch/stackmat"]),
    "kx_sound": (3, ["platform/input/sound"]),
    "kx_controls": (3, ["platform/controls"]),
    "kx_accessibility": (4, ["platform/accessibility"]),
    "kx_form": (5, ["ui", "stopwatch", "session", "scramble"]),
}
# Header-only libraries: nothing to read with nm.
NO_ARCHIVE = {"kx_clock"}
# Strong definitions; weak ones (inline functions, templates) stand in every
# archive that uses them and say nothing about who owns them.
STRONG = set("TDBRC")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.M)
# Headers of the Windows API, and those of the Linux desktop's libraries.
WINDOWS_HEADER = re.compile(r"(^|/)(windows|winuser|winbase|wingdi|windef|winnt|shellapi|shlobj|objbase)\.h$", re.I)
LINUX_DESKTOP_HEADER = re.compile(r"^(X11|xcb|xkbcommon|wayland-[\w-]+\.h|pulse|fontconfig)(/|$)")
# Symbols of those libraries, which no archive built for Windows takes.
LINUX_DESKTOP_SYMBOL = re.compile(r"^_?(xcb_|xkb_|wl_|pa_|Fc[A-Z]|X[A-Z][a-z])")


def library_of(path):
    """The library whose folder holds path (the longest folder wins)."""
    best = None
    for name, (_, folders) in FLOORS.items():
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best[1]):
                    best = (name, folder)
    return best[0] if best else None


def symbols(nm, archive):
    defined, undefined = set(), set()
    out = subprocess.run([nm, "--format=posix", archive], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or line.endswith(":"):
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            undefined.add(name)
        elif kind in STRONG:
            defined.add(name)
    return defined, undefined - defined


def demangle(names):
    try:
        return subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout.split("\n")
    except OSError:
        return list(names)


def check_links(build, nm, system=""):
    archives = {}
    for root, _, files in os.walk(build):
        for f in files:
            m = re.fullmatch(r"lib(kx_\w+)\.a", f)
            if m:
                archives.setdefault(m.group(1), os.path.join(root, f))
    faults = []
    for name in sorted(set(archives) - set(FLOORS)):
        faults.append(f"{name}: a library with no floor; give it a row in {pathlib.Path(__file__).name}")
    tables = {}
    for name in FLOORS:
        if name in NO_ARCHIVE:
            continue
        if name not in archives:
            faults.append(f"{name}: no archive lib{name}.a under {build}; build the tests first")
            continue
        tables[name] = symbols(nm, archives[name])
    if system == "Windows":
        for name, (_, undefined) in sorted(tables.items()):
            foreign = sorted(s for s in undefined if LINUX_DESKTOP_SYMBOL.match(s))
            if foreign:
                faults.append(f"{name}, built for Windows, takes symbols of the Linux desktop: "
                              + "; ".join(foreign[:5]) + (" ..." if len(foreign) > 5 else ""))
    owner = {}
    for name, (defined, _) in tables.items():
        for symbol in defined:
            owner.setdefault(symbol, name)
    for name, (_, undefined) in sorted(tables.items()):
        taken = {}
        for symbol in undefined:
            other = owner.get(symbol)
            if other and other != name and FLOORS[other][0] >= FLOORS[name][0]:
                taken.setdefault(other, []).append(symbol)
        for other, names in sorted(taken.items()):
            shown = demangle(sorted(names)[:5])
            faults.append(f"{name} (floor {FLOORS[name][0]}) takes from {other} (floor {FLOORS[other][0]}): "
                          + "; ".join(s for s in shown if s) + (" ..." if len(names) > 5 else ""))
    return faults, len(tables)


def check_includes(source):
    faults = []
    count = 0
    for name, (floor, folders) in FLOORS.items():
        for folder in folders:
            for path in sorted((source / folder).rglob("*")):
                if path.suffix not in (".cpp", ".h"):
                    continue
                rel = path.relative_to(source).as_posix()
                if library_of(rel) != name:
                    continue
                count += 1
                text = path.read_text(errors="replace")
                for header in SYSTEM_INCLUDE.findall(text):
                    windows_file = rel.startswith("platform/") and path.name.endswith("_windows.cpp")
                    if WINDOWS_HEADER.search(header) and not windows_file:
                        faults.append(f"{rel} includes <{header}>: Windows code goes into a *_windows.cpp "
                                      "file of its own under platform/")
                    if LINUX_DESKTOP_HEADER.match(header) and path.name.endswith("_windows.cpp"):
                        faults.append(f"{rel}, built for Windows, includes <{header}>")
                for header in INCLUDE.findall(text):
                    other = library_of(header)
                    if other and other != name and FLOORS[other][0] >= floor:
                        faults.append(f"{rel} ({name}, floor {floor}) includes {header} "
                                      f"({other}, floor {FLOORS[other][0]})")
    return faults, count


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    source, build = pathlib.Path(argv[1]), argv[2]
    nm = argv[3] if len(argv) > 3 else "nm"
    system = argv[4] if len(argv) > 4 else ""
    link_faults, archives = check_links(build, nm, system)
    include_faults, files = check_includes(source)
    for fault in link_faults + include_faults:
        print("FAULT", fault)
    print(f"{archives} archives and {files} source files read; {len(link_faults) + len(include_faults)} faults")
    return 1 if link_faults or include_faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
