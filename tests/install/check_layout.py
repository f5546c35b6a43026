#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What `cmake --install` puts down, and that its parts fit together.

The program folder holds the executable and the clock font (the program looks
for the font beside itself only); the command on the PATH is a relative link
to the executable, so the prefix can move; the menu entry, the icons at the
usual sizes and the AppStream data name each other by the application's id;
the AppStream release is the project's version, the AppStream data name the
developers in the form AppStream 1.0 asks for and a homepage where the
application's id points. The manual page and the Debian documents (copyright,
changelog) are in place, and the licence is the same in the repository's
LICENSE, the copyright file and the AppStream data.

Usage: check_layout.py <cmake> <build folder> <source folder>
"""

import gzip
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import installed  # noqa: E402
from installed import APP_ID, COMMAND, FONT, PROGRAM_DIR, check  # noqa: E402


def check_program(prefix):
    program = os.path.join(prefix, PROGRAM_DIR, COMMAND)
    check(os.path.isfile(program) and not os.path.islink(program), f"{program} is not a file")
    check(os.access(program, os.X_OK), f"{program} is not executable")
    font = os.path.join(prefix, PROGRAM_DIR, FONT)
    check(installed.FONT_FACE in installed.font_names(font),
          f"{font} does not carry the face {installed.FONT_FACE!r}")

    command = os.path.join(prefix, "bin", COMMAND)
    check(os.path.islink(command), f"{command} is not a link")
    target = os.readlink(command)
    check(not os.path.isabs(target), f"{command} links to the absolute path {target}; the prefix could not move")
    check(os.path.realpath(command) == os.path.realpath(program), f"{command} links to {target}, not to the program")


def check_icons(prefix, name):
    hicolor = os.path.join(prefix, "share", "icons", "hicolor")
    sizes = []
    for folder in sorted(os.listdir(hicolor)):
        match = re.fullmatch(r"(\d+)x(\d+)", folder)
        check(match is not None and match[1] == match[2], f"hicolor/{folder} is not a size folder")
        size = int(match[1])
        icon = os.path.join(hicolor, folder, "apps", f"{name}.png")
        check(os.path.isfile(icon), f"no icon {name}.png in hicolor/{folder}/apps")
        check(installed.png_size(icon) == (size, size),
              f"the icon in hicolor/{folder} is {installed.png_size(icon)} pixels")
        sizes.append(size)
    check(sorted(sizes) == sorted(installed.ICON_SIZES), f"icons at {sorted(sizes)}, not {installed.ICON_SIZES}")


def check_menu_entry(prefix):
    path = os.path.join(prefix, "share", "applications", f"{APP_ID}.desktop")
    entry = installed.read_desktop_entry(path)
    check(entry.get("Type") == "Application", f"Type={entry.get('Type')}")
    argv = installed.exec_argv(entry)
    check(argv == [COMMAND], f"the menu entry runs {argv}, not the command {COMMAND} on the PATH")
    if "TryExec" in entry:
        check(entry["TryExec"] == COMMAND, f"TryExec={entry['TryExec']}")
    check(entry.get("Terminal", "false") == "false", "the menu entry opens a terminal")
    check_icons(prefix, entry.get("Icon"))


def check_metainfo(prefix, version):
    path = os.path.join(prefix, "share", "metainfo", f"{APP_ID}.metainfo.xml")
    root = installed.read_metainfo(path)
    check(root.get("type") == "desktop-application", f"component type {root.get('type')}")
    check(root.findtext("id") == APP_ID, f"component id {root.findtext('id')}")
    launchables = [(l.get("type"), l.text) for l in root.findall("launchable")]
    check(launchables == [("desktop-id", f"{APP_ID}.desktop")], f"launchables {launchables}")
    binaries = [b.text for b in root.findall("provides/binary")]
    check(binaries == [COMMAND], f"provided binaries {binaries}")

    releases = [r.get("version") for r in root.findall("releases/release")]
    check(releases and releases[0] == version, f"the newest release is {releases[:1]}, the project is at {version}")

    # The id io.github.NAME.App names the project's home on GitHub.
    _, host, owner, _ = APP_ID.split(".")
    home = f"https://{host}.com/{owner}/"
    urls = [(u.get("type"), (u.text or "").strip()) for u in root.findall("url")]
    check([t for t, _ in urls] == ["homepage"] and urls[0][1].startswith(home),
          f"the metadata's addresses are {urls}, not one homepage under {home}")
    check(root.find("developer_name") is None, "the metadata names its developer by the deprecated developer_name")
    developer = root.find("developer")
    check(developer is not None and developer.get("id") == f"{APP_ID.rsplit('.', 1)[0]}"
          and (developer.findtext("name") or "").strip(),
          "the metadata has no <developer> with the id of the project and a name")
    return root.findtext("project_license")


def check_documents(prefix, source_dir, version, project_license):
    with gzip.open(os.path.join(prefix, "share", "man", "man1", f"{COMMAND}.1.gz"), "rt", encoding="utf-8") as page:
        check(f".TH {COMMAND.upper()} 1 " in page.read(), "the manual page has no .TH line for section 1")
    with gzip.open(os.path.join(prefix, "share", "doc", COMMAND, "changelog.gz"), "rt", encoding="utf-8") as log:
        first = log.readline()
    check(first.startswith(f"{COMMAND} ({version}) "), f"the changelog begins with {first!r}, not version {version}")

    with open(os.path.join(prefix, "share", "doc", COMMAND, "copyright"), encoding="utf-8") as copyright_file:
        copyright_text = copyright_file.read()
    check(copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"),
          "the copyright file is not in Debian's machine-readable format")
    licences = re.findall(r"^License: (\S+)$", copyright_text, re.MULTILINE)
    check(licences and set(licences) == {project_license},
          f"the copyright file names the licences {licences}, the AppStream data {project_license}")
    check(project_license == "GPL-3.0-or-later", f"the AppStream data names the licence {project_license}")
    check("/usr/share/common-licenses/GPL-3" in copyright_text, "the copyright file does not point to the GPL-3 text")
    with open(os.path.join(source_dir, "LICENSE"), encoding="utf-8") as licence:
        head = licence.read(200).split()
    check(head[:6] == ["GNU", "GENERAL", "PUBLIC", "LICENSE", "Version", "3,"],
          "the repository's LICENSE is not the GNU GPL version 3")


def test(cmake, build_dir, source_dir):
    with tempfile.TemporaryDirectory(prefix="kx-install-") as scratch:
        prefix = os.path.join(scratch, "prefix")
        installed.install(cmake, build_dir, prefix)
        files = installed.files_under(prefix)
        check(files == installed.INSTALLED_FILES,
              "installed files differ:\n  extra: " + ", ".join(sorted(set(files) - set(installed.INSTALLED_FILES)))
              + "\n  missing: " + ", ".join(sorted(set(installed.INSTALLED_FILES) - set(files))))
        check_program(prefix)
        check_menu_entry(prefix)
        version = installed.project_version(build_dir)
        project_license = check_metainfo(prefix, version)
        check_documents(prefix, source_dir, version, project_license)

        # The prefix moves as a whole: the command still reaches the program.
        moved = os.path.join(scratch, "moved")
        os.rename(prefix, moved)
        check_program(moved)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__.rsplit("Usage: ", 1)[1], file=sys.stderr)
        raise SystemExit(2)
    installed.main(lambda: test(sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])))
