#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program built for Windows under wine: the emulator through which
# ctest runs the tests of a Windows build (CMAKE_CROSSCOMPILING_EMULATOR).
#   wine_run.sh QT_BIN PROGRAM.exe [ARGUMENT...]
# - Qt's DLLs are found in QT_BIN, MinGW's runtime DLLs (libstdc++,
#   libgcc_s, libwinpthread) where Debian's MinGW-w64 keeps them, both
#   through WINEPATH; the build's own beside the program.
# - wine hands a Windows program none of Linux's QT_* variables; it passes
#   WINEQT_X on as QT_X, so every QT_X set here goes that way.
# - Qt for Windows built without FreeType (scripts/windows-root.sh) has no
#   offscreen platform: the tests that ask for it run on Windows' own, in
#   windows that wine shows on its X server (DISPLAY), as on Windows.
# - WINEPREFIX: the wine prefix of this run (scripts/windows-root.sh makes
#   one per run); unset, one per user under TMPDIR, made on first use.
# - wine's own messages are kept off the program's standard error unless
#   WINEDEBUG asks for them.
set -eu
qt_bin=$1
shift
windows_path() {
    printf 'Z:%s' "$1" | tr / '\\'
}
if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=${TMPDIR:-/tmp}/kronolux-wine-$(id -u)
    export WINEPREFIX
fi
# Without a runtime folder wine's Wayland driver complains on standard
# error where no display is named.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=${TMPDIR:-/tmp}/kronolux-wine-runtime-$(id -u)
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
export WINEPATH
runtime=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix | sort -V | tail -n 1)
WINEPATH="$(windows_path "$qt_bin");$(windows_path "$runtime");$(windows_path /usr/x86_64-w64-mingw32/lib)${WINEPATH:+;$WINEPATH}"
if [ "${QT_QPA_PLATFORM:-}" = offscreen ] && [ ! -f "$qt_bin/../plugins/platforms/qoffscreen.dll" ]; then
    QT_QPA_PLATFORM=windows
fi
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\$$name\""
done
exec wine "$@"
