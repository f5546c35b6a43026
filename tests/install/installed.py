# SPDX-License-Identifier: GPL-3.0-or-later
"""What the install tests share: installing the build into a prefix of their
own or packing it with cpack, and reading the menu entry, the AppStream data
and PNG headers."""

import configparser
import glob
import os
import shutil
import struct
import subprocess
import xml.etree.ElementTree as ElementTree

SKIP = 77

APP_ID = "io.github.kronolux.Kronolux"
COMMAND = "kronolux"
PROGRAM_DIR = "libexec/kronolux"
FONT = "dig.TTF"
FONT_FACE = "Digital Readout Upright"
ICON_SIZES = (16, 32, 48, 64, 128, 256)

# Every file an install puts down, relative to the prefix.
INSTALLED_FILES = sorted(
    [f"{PROGRAM_DIR}/{COMMAND}", f"{PROGRAM_DIR}/{FONT}", f"bin/{COMMAND}",
     f"share/applications/{APP_ID}.desktop", f"share/metainfo/{APP_ID}.metainfo.xml",
     f"share/man/man1/{COMMAND}.1.gz", f"share/doc/{COMMAND}/copyright", f"share/doc/{COMMAND}/changelog.gz"]
    + [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES])


class Skip(Exception):
    """A tool the test needs is missing."""


class Failure(AssertionError):
    """A check failed."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def require(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            raise Skip(f"{tool} is not installed")


def main(test):
    """Runs `test()` and turns its outcome into ctest's exit codes."""
    try:
        test()
    except Skip as reason:
        print(f"SKIP: {reason}")
        raise SystemExit(SKIP)
    except Failure as failure:
        print(f"FAIL: {failure}")
        raise SystemExit(1)
    print("PASS")


def run(command, **kwargs):
    """Runs a command; a failure shows its output."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    check(result.returncode == 0,
          f"{' '.join(command)} ended with {result.returncode}:\n{result.stdout}")
    return result.stdout


def install(cmake, build_dir, prefix):
    """`cmake --install` of the build into `prefix`."""
    run([cmake, "--install", build_dir, "--prefix", prefix])


def build_package(cpack, build_dir, out):
    """The .deb that cpack makes of the build in the folder `out`."""
    # With the Makefile generator cpack first brings the whole build up to
    # date (its preinstall target). Like cmake --install, the tests pack the
    # build as they find it and build nothing in the build folder: under the
    # name of a generator without that step, cpack goes straight to the install.
    # Under the umask of a normal user on Debian 13 (0002), whoever runs the
    # test: the package's modes must not depend on it.
    run([cpack, "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-G", "DEB", "-B", out,
         "-D", "CPACK_CMAKE_GENERATOR=Ninja"], preexec_fn=lambda: os.umask(0o002))
    debs = glob.glob(os.path.join(glob.escape(out), "*.deb"))
    check(len(debs) == 1, f"cpack made {debs}, not one .deb")
    return debs[0]


def files_under(root):
    """Files and links below `root`, relative to it, sorted; folders left out."""
    found = []
    for folder, dirs, files in os.walk(root):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def project_version(build_dir):
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    raise Failure(f"no project version in {build_dir}/CMakeCache.txt")


def read_desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    parser.optionxform = str
    with open(path, encoding="utf-8") as entry:
        parser.read_file(entry)
    check(parser.has_section("Desktop Entry"), f"{path} has no [Desktop Entry] group")
    return dict(parser["Desktop Entry"])


def exec_argv(entry):
    """The command line a launcher runs for the entry: Exec split into words,
    the field codes (%f, %U, ...) dropped."""
    import shlex
    return [word for word in shlex.split(entry["Exec"]) if not (len(word) == 2 and word[0] == "%")]


def read_metainfo(path):
    return ElementTree.parse(path).getroot()


def png_size(path):
    """Width and height from a PNG's header."""
    with open(path, "rb") as png:
        head = png.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def font_names(path):
    """The names in a TrueType font's name table (Unicode and Mac Roman records)."""
    with open(path, "rb") as font:
        data = font.read()
    check(data[:4] in (b"\x00\x01\x00\x00", b"true"), f"{path} is not a TrueType font")
    (tables,) = struct.unpack(">H", data[4:6])
    for i in range(tables):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        if tag != b"name":
            continue
        _, count, strings = struct.unpack(">HHH", data[offset:offset + 6])
        names = set()
        for r in range(count):
            platform, _, _, _, length, start = struct.unpack(
                ">HHHHHH", data[offset + 6 + 12 * r:offset + 18 + 12 * r])
            raw = data[offset + strings + start:offset + strings + start + length]
            names.add(raw.decode("utf-16-be" if platform in (0, 3) else "mac-roman", "replace"))
        return names
    raise Failure(f"{path} has no name table")
