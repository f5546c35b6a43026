#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows installer and the portable zip, each in a fresh wine prefix
with nothing else installed:

- the installer, run silently (/S), puts the program into
  %LOCALAPPDATA%\\Programs\\Kronolux, a Start-menu shortcut, and the entry of
  Add/Remove Programs with its values; the installed program works
  (tests/windows/wine_window.py: a solve, Z, T, the buttons); its
  uninstaller, run silently, leaves the prefix's files and registry as they
  were before the install;
- the zip's program, unpacked into a folder of its own, starts and works
  the same: the zip holds every DLL it needs, which wine's log of loaded
  DLLs confirms (each one that is not wine's own comes from beside the .exe).

Usage: packages.py SETUP.exe ZIP ARTIFACT_FOLDER. Exit codes: 0 passed, 1 failed.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
UNINSTALL_KEY = r"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kronolux"
WANTED_VALUES = ("DisplayName", "DisplayVersion", "Publisher", "DisplayIcon", "EstimatedSize",
                 "UninstallString", "NoModify", "NoRepair")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wine_env(prefix, **extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "QT_"))}
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    # A caller's own WINEDEBUG (+loaddll, say) takes the default's place.
    env.update(extra)
    return env


def wine(prefix, *args, timeout=300, **extra):
    done = subprocess.run(["wine", *args], env=wine_env(prefix, **extra), capture_output=True, text=True,
                          timeout=timeout)
    subprocess.run(["wineserver", "-w"], env=wine_env(prefix), timeout=timeout)
    return done


def new_prefix(parent, name):
    prefix = os.path.join(parent, name)
    subprocess.run(["wineboot", "-i"], env=wine_env(prefix), capture_output=True, timeout=600, check=True)
    # Arial, as Windows has it: Liberation Sans has its metrics.
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", "Arial",
                    "/d", "Liberation Sans", "/f"], env=wine_env(prefix), capture_output=True, timeout=600, check=True)
    subprocess.run(["wineserver", "-w"], env=wine_env(prefix), timeout=600)
    return prefix


# What wine's registry holds of its own that changes whenever wine runs
# anything (its fonts, its display devices, the shell's state), and the one
# value through which an uninstaller has Windows delete its own copy in
# %TEMP% at the next start, as every NSIS uninstaller does.
VOLATILE = re.compile(r"^(\[Software\\\\Wine\\\\Fonts\]|.*Volatile Environment|"
                      r"\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\|"
                      r"\[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\Perflib|"
                      r"\[System\\\\ControlSet001\\\\(Control\\\\Class|Control\\\\Video|Enum|Hardware Profiles)\\\\|"
                      r"\[Hardware\\\\|"
                      r"\[System\\\\ControlSet001\\\\Control\\\\Session Manager\] \"PendingFileRenameOperations\"="
                      r"[^\n]*\\\\Temp\\\\~nsu)")


def registry(prefix):
    """The keys and values of the prefix's registry, each value on one line
    with its key (time stamps left out)."""
    lines = set()
    for name in ("system.reg", "user.reg", "userdef.reg"):
        section = ""
        with open(os.path.join(prefix, name), encoding="utf-8", errors="replace") as f:
            text = re.sub(r"\\\n\s*", "", f.read())  # a value's continued lines
        for line in text.splitlines():
            if line.startswith("["):
                section = re.sub(r"\]\s+\d+$", "]", line)
                lines.add(f"{name} {section}")
            elif line and not line.startswith(("#", ";", "WINE REGISTRY")):
                lines.add(f"{name} {section} {line}")
    return {line for line in lines if not VOLATILE.match(line.split(" ", 1)[1])}


def files(prefix):
    found = set()
    for folder, folders, names in os.walk(os.path.join(prefix, "drive_c")):
        rel = os.path.relpath(folder, prefix)
        for name in folders + names:
            found.add(os.path.join(rel, name))
    # wine's own temporary files and its font and shell caches.
    return {f for f in found if not re.search(r"(?i)/(temp|inetcache|fonts)(/|$)", f)}


def user_folder(prefix):
    users = [u for u in glob.glob(os.path.join(prefix, "drive_c", "users", "*")) if not u.endswith("Public")]
    check(len(users) == 1, f"no single user folder in the prefix: {users}")
    return users[0]


def works(launcher_target, prefix, artifacts, name):
    """Runs wine_window.py on the program, started with nothing but the prefix."""
    launcher = os.path.join(artifacts, f"{name}-launcher")
    with open(launcher, "w") as f:
        f.write("#!/bin/sh\n"
                f"export WINEPREFIX='{prefix}' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'\n"
                "unset WINEPATH\n"
                "wineserver -k 2>/dev/null || true\n"
                f"exec wine '{launcher_target}' \"$@\"\n")
    os.chmod(launcher, 0o755)
    env = {k: v for k, v in os.environ.items() if k != "KX_LINUX_PROGRAM"}
    done = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "wine_window.py"), launcher,
                           os.path.join(artifacts, name)], env=env, capture_output=True, text=True, timeout=400)
    print(done.stdout + done.stderr)
    check(done.returncode == 0, f"{name}: the program did not work (wine_window.py exited {done.returncode})")


def loaded_dlls_are_beside(exe, prefix):
    """Every DLL wine loads as a native one comes from the program's folder."""
    done = wine(prefix, exe, "--version", WINEDEBUG="+loaddll")
    folder = os.path.dirname(exe)
    native = re.findall(r'Loaded L"([^"]+)" at [0-9a-fA-F]+: native', done.stderr)
    check(native, f"wine's log names no native DLL: {done.stderr[-2000:]}")
    windows_folder = "Z:" + folder.replace("/", "\\")
    strays = [dll for dll in native if not dll.lower().startswith(windows_folder.lower())]
    check(not strays, f"DLLs loaded from outside the program's folder: {strays}")
    print(f"{len(native)} DLLs of the program's own, all from its folder")


def installer(setup, parent, artifacts):
    prefix = new_prefix(parent, "installer")
    files_before, registry_before = files(prefix), registry(prefix)
    done = wine(prefix, setup, "/S")
    check(done.returncode == 0, f"the silent install exited {done.returncode}: {done.stderr[-2000:]}")
    user = user_folder(prefix)
    installed = os.path.join(user, "AppData", "Local", "Programs", "Kronolux")
    check(os.path.isfile(os.path.join(installed, "kronolux.exe")), f"no kronolux.exe in {installed}")
    shortcut = os.path.join(user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                            "Kronolux.lnk")
    check(os.path.isfile(shortcut), "no Start-menu shortcut Kronolux.lnk")
    entry = sorted(line for line in registry(prefix) - registry_before if UNINSTALL_KEY in line)
    print("Add/Remove Programs:\n  " + "\n  ".join(entry))
    for value in WANTED_VALUES:
        check(any(f'"{value}"=' in line for line in entry), f"the uninstall entry has no {value}")
    check(any(re.search(r'"UninstallString"="\\"[^"]+uninstall\.exe\\""', line) for line in entry),
          "the uninstall command is not quoted")
    works(os.path.join(installed, "kronolux.exe"), prefix, artifacts, "installed")
    done = wine(prefix, os.path.join(installed, "uninstall.exe"), "/S")
    check(done.returncode == 0, f"the silent uninstall exited {done.returncode}")
    added = files(prefix) - files_before
    removed = files_before - files(prefix)
    check(not added and not removed, f"the uninstall left files {sorted(added)[:10]}, took {sorted(removed)[:10]}")
    changed = registry(prefix) ^ registry_before
    check(not changed, "the registry differs after the uninstall: " + "; ".join(sorted(changed)[:10]))
    print("installer: installed, worked, uninstalled without a trace")


def portable(zip_path, parent, artifacts):
    prefix = new_prefix(parent, "zip")
    folder = os.path.join(prefix, "drive_c", "portable")
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(folder)
    exes = glob.glob(os.path.join(folder, "*", "kronolux.exe"))
    check(len(exes) == 1, f"the zip holds no single kronolux.exe: {exes}")
    loaded_dlls_are_beside(exes[0], prefix)
    works(exes[0], prefix, artifacts, "zip")
    print("zip: the program runs from the unpacked folder")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    setup, zip_path, artifacts = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(artifacts, exist_ok=True)
    parent = tempfile.mkdtemp(prefix="kronolux-packages-")
    try:
        portable(zip_path, parent, artifacts)
        installer(setup, parent, artifacts)
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        for prefix in glob.glob(os.path.join(parent, "*")):
            subprocess.run(["wineserver", "-k"], env=wine_env(prefix), capture_output=True)
        shutil.rmtree(parent, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
