#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian package CPack makes from the build.

It is built with cpack into a scratch folder (nothing is built in the build
folder; only its install manifest is written again) and must hold the same
files as an install under /usr, owned by root, folders 0755 and files 0644
(0755 for the program) whatever the umask of whoever built it; the program
carries no RUNPATH of its own. Its dependencies are named as this machine's
release names them: the package of every library the program links (as dpkg
here says it owns it; libqt6core6 on Debian 12, libqt6core6t64 on 13), the
packages of Qt's xcb and wayland platform plugins, without which the program
opens no window, a package of Liberation Sans for the window's Arial texts,
and no development package. Finally dpkg installs it into a fresh root whose
package database holds just those dependencies, as this machine has them:
dpkg must accept the versions and register every file of the package, and
purging it again must leave nothing of it behind. The package's section, the
menu entry's category and the AppStream category are one and the same.

Usage: check_deb.py <cpack> <build folder>
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import installed  # noqa: E402
from installed import APP_ID, COMMAND, PROGRAM_DIR, check, run  # noqa: E402

# What else the program needs at run time, as a file this machine's packages
# ship: the package that owns it must be a dependency.
RUN_TIME_FILES = {
    "*/qt6/plugins/platforms/libqxcb.so": "the xcb platform plugin that opens the window on X",
    "*/qt6/plugins/platforms/libqwayland-generic.so": "the wayland platform plugin, for a Wayland session without Xwayland",
}
FONT_FILE = "LiberationSans-Regular.ttf"

PREFIX = "usr"

# The one category, as the menu entry, AppStream and Debian's sections spell it.
CATEGORY = "Utility"
SECTION = "utils"


def parse_depends(text):
    """[(alternatives as [(name, relation or None)])] of a Depends field."""
    depends = []
    for clause in filter(None, (c.strip() for c in text.split(","))):
        alternatives = []
        for alternative in clause.split("|"):
            match = re.fullmatch(r"\s*([a-z0-9][a-z0-9+.-]+)(?::\w+)?\s*(?:\(([^)]*)\))?\s*", alternative)
            check(match is not None, f"cannot read the dependency {alternative!r}")
            alternatives.append((match[1], match[2]))
        depends.append(alternatives)
    return depends


def owners(pattern):
    """The installed packages that own a path matching `pattern`, by dpkg."""
    result = subprocess.run(["dpkg-query", "--search", pattern], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    return {name.split(":")[0].strip() for line in result.stdout.splitlines() if ": " in line
            for name in line.split(": ", 1)[0].split(",")}


def library_owner(path):
    """The package of a library the loader found, whichever of the merged
    /lib and /usr/lib paths dpkg knows it by."""
    real = os.path.realpath(path)
    candidates = [path, real]
    for candidate in (path, real):
        if candidate.startswith("/usr/"):
            candidates.append(candidate[len("/usr"):])
        else:
            candidates.append("/usr" + candidate)
    for candidate in candidates:
        found = owners(candidate)
        if found:
            return sorted(found)[0]
    raise installed.Failure(f"dpkg knows no package of {path}")


def required_packages(build_dir):
    """{package: why} of what the built program needs, named by this machine."""
    program = os.path.join(build_dir, "bin", COMMAND)
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", run(["readelf", "--dynamic", program]))
    found = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", program]), re.MULTILINE))
    required = {}
    for library in needed:
        check(library in found, f"the loader does not find {library} here")
        required[library_owner(found[library])] = f"{library}, which the program links"
    for pattern, why in RUN_TIME_FILES.items():
        packages = owners(pattern)
        check(packages, f"no installed package ships {pattern} ({why}): install scripts/deps.sh test")
        for package in packages:
            required[package] = why
    return required


def check_fields(deb, build_dir):
    fields = {}
    for name in ("Package", "Version", "Architecture", "Depends", "Section"):
        fields[name] = run(["dpkg-deb", "--field", deb, name]).strip()
    check(fields["Package"] == COMMAND, f"package name {fields['Package']}")
    version = installed.project_version(build_dir)
    check(fields["Version"] == version, f"package version {fields['Version']}, the project is at {version}")
    arch = run(["dpkg", "--print-architecture"]).strip()
    check(fields["Architecture"] == arch, f"architecture {fields['Architecture']}, this machine is {arch}")

    depends = parse_depends(fields["Depends"])
    names = {name for clause in depends for name, _ in clause}
    for package, why in required_packages(build_dir).items():
        check(package in names, f"the package does not depend on {package} ({why}); Depends: {fields['Depends']}")
    fonts = owners(FONT_FILE)
    check(any(name in fonts for name in names),
          f"no dependency ships Liberation Sans ({FONT_FILE}: {sorted(fonts) or 'in no package here'}); "
          f"Depends: {fields['Depends']}")
    development = sorted(n for n in names if n.endswith("-dev") or n.endswith("-dev-tools"))
    check(not development, f"the package depends on development packages {development}")
    return depends, fields["Section"]


def check_contents(deb):
    expected = {f"./{PREFIX}/{f}" for f in installed.INSTALLED_FILES}
    entries = {}
    for line in run(["dpkg-deb", "--contents", deb]).splitlines():
        # -rwxr-xr-x root/root 255216 2026-01-01 00:00 ./usr/libexec/kronolux/kronolux
        mode, owner, _, _, _, rest = line.split(None, 5)
        path, _, target = rest.partition(" -> ")
        entries[path.rstrip("/") if mode[0] == "d" else path] = (mode, owner, target)
    files = {p for p, (mode, _, _) in entries.items() if mode[0] != "d"}
    check(files == expected, "package files differ from an install:\n  extra: "
          + ", ".join(sorted(files - expected)) + "\n  missing: " + ", ".join(sorted(expected - files)))
    for path, (mode, owner, target) in entries.items():
        check(owner == "root/root", f"{path} is owned by {owner}")
        if mode[0] == "d":
            wanted = "drwxr-xr-x"
        elif mode[0] == "l":
            wanted = "lrwxrwxrwx"
        elif path == f"./{PREFIX}/{PROGRAM_DIR}/{COMMAND}":
            wanted = "-rwxr-xr-x"
        else:
            wanted = "-rw-r--r--"
        check(mode == wanted, f"{path} has the mode {mode}, not {wanted}")
    link = entries[f"./{PREFIX}/bin/{COMMAND}"]
    check(link[0][0] == "l" and link[2] == f"../{PROGRAM_DIR}/{COMMAND}",
          f"/{PREFIX}/bin/{COMMAND} is {link}, not a link to ../{PROGRAM_DIR}/{COMMAND}")


def satisfies(stanza, relation):
    """Whether the installed version in a status entry meets `relation` (">= 1:2")."""
    if relation is None:
        return True
    operator, version = re.fullmatch(r"\s*([<>=]+)\s*(\S+)\s*", relation).groups()
    installed_version = re.search(r"^Version: (\S+)$", stanza, re.MULTILINE)[1]
    return subprocess.run(["dpkg", "--compare-versions", installed_version, operator, version]).returncode == 0


def installed_stanza(alternatives):
    """This machine's dpkg status entry for the first installed alternative
    whose version fits."""
    for name, relation in alternatives:
        result = subprocess.run(["dpkg-query", "--status", name], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        if (result.returncode == 0 and "Status: install ok installed" in result.stdout
                and satisfies(result.stdout, relation)):
            return result.stdout.strip() + "\n"
    raise installed.Failure(f"no package of {alternatives} is installed here to stand in for the dependency")


def install_into_fresh_root(deb, depends, scratch):
    root = os.path.join(scratch, "root")
    admin = os.path.join(root, "var", "lib", "dpkg")
    for folder in ("info", "updates"):
        os.makedirs(os.path.join(admin, folder))
    with open(os.path.join(admin, "status"), "w", encoding="utf-8") as status:
        status.write("\n".join(installed_stanza(clause) for clause in depends))
    command = ["dpkg", f"--root={root}", f"--log={os.path.join(scratch, 'dpkg.log')}", "--no-triggers"]
    if os.geteuid() != 0:
        installed.require("fakeroot")
        command = ["fakeroot", "--"] + command + ["--force-not-root"]
    # dpkg looks for ldconfig and start-stop-daemon on the PATH, and a normal
    # user's PATH on Debian has no sbin folder.
    search_path = os.pathsep.join([os.environ.get("PATH", os.defpath), "/usr/sbin", "/sbin"])
    run(command + ["--install", deb], env=dict(os.environ, PATH=search_path))

    state = run(["dpkg-query", f"--admindir={admin}", "--show", "--showformat=${Status}", COMMAND])
    check(state == "install ok installed", f"the package is {state!r} in the fresh root")
    listed = run(["dpkg-query", f"--admindir={admin}", "--listfiles", COMMAND]).split()
    for name in installed.INSTALLED_FILES:
        path = f"/{PREFIX}/{name}"
        check(path in listed, f"dpkg did not register {path}")
        check(os.path.lexists(root + path), f"dpkg did not unpack {path}")
    command_path = os.path.join(root, PREFIX, "bin", COMMAND)
    program = os.path.join(root, PREFIX, PROGRAM_DIR, COMMAND)
    check(os.path.realpath(command_path) == os.path.realpath(program), "the command does not reach the program")
    check(os.path.isfile(os.path.join(root, PREFIX, PROGRAM_DIR, installed.FONT)), "no font beside the program")
    return program, command, search_path


def check_category(root, section):
    entry = installed.read_desktop_entry(os.path.join(root, PREFIX, "share", "applications", f"{APP_ID}.desktop"))
    categories = [c for c in entry.get("Categories", "").split(";") if c]
    check(categories == [CATEGORY], f"the menu entry's categories are {categories}, not [{CATEGORY!r}]")
    metainfo = installed.read_metainfo(os.path.join(root, PREFIX, "share", "metainfo", f"{APP_ID}.metainfo.xml"))
    categories = [c.text for c in metainfo.findall("categories/category")]
    check(categories == [CATEGORY], f"the AppStream categories are {categories}, not [{CATEGORY!r}]")
    check(section == SECTION, f"the package's section is {section}, not {SECTION} (for {CATEGORY})")


def purge(root, command, search_path):
    """dpkg --purge in the fresh root: nothing of the package may stay."""
    run(command + ["--purge", COMMAND], env=dict(os.environ, PATH=search_path))
    admin = os.path.join(root, "var", "lib", "dpkg")
    left = [os.path.relpath(os.path.join(folder, name), root)
            for folder, dirs, files in os.walk(root) if not folder.startswith(admin)
            for name in dirs + files if not os.path.join(folder, name).startswith(admin)]
    check(sorted(left) == ["var", "var/lib"], f"purging the package left {sorted(left)}")


def check_no_runpath(program):
    dynamic = run(["readelf", "--dynamic", program])
    paths = [line for line in dynamic.splitlines() if "(RUNPATH)" in line or "(RPATH)" in line]
    check(not paths, f"the packaged program searches its own library paths: {paths}")


def test(cpack, build_dir):
    installed.require("dpkg", "dpkg-deb", "dpkg-query", "readelf", "ldd")
    with tempfile.TemporaryDirectory(prefix="kx-deb-") as scratch:
        deb = installed.build_package(cpack, build_dir, os.path.join(scratch, "out"))
        depends, section = check_fields(deb, build_dir)
        check_contents(deb)
        program, command, search_path = install_into_fresh_root(deb, depends, scratch)
        check_no_runpath(program)
        check_category(os.path.join(scratch, "root"), section)
        purge(os.path.join(scratch, "root"), command, search_path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.rsplit("Usage: ", 1)[1], file=sys.stderr)
        raise SystemExit(2)
    installed.main(lambda: test(sys.argv[1], os.path.abspath(sys.argv[2])))
