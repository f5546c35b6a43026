#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The steps of scripts/windows.sh, run inside its Debian 13 root:
#   packages  (as root) the compilers, Qt's host tools, wine, NSIS
#   qt        Qt for Windows from Debian 13's qt6-base and qt6-multimedia sources,
#             installed into $KX_CACHE/qt-windows-VERSION-HASH unless it is there
#   build     the program cross-built in build-windows/
#   package   dist/kronolux-VERSION-setup.exe and dist/kronolux-VERSION-windows.zip
#   test      the tests built, and run under wine
set -euo pipefail
cd /src

qt_version=6.8.2
here=$(pwd)

packages() {
    local wanted=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 cmake ninja-build ccache
        dpkg-dev qt6-base-dev qt6-base-dev-tools qt6-shadertools-dev qt6-shader-baker libeigen3-dev
        g++ python3 file zip nsis wine wine64 xvfb xauth xdotool x11-utils imagemagick fonts-liberation
        fonts-dejavu-core python3-fonttools qt6-multimedia-dev libxkbcommon-dev pkgconf python3-xlib
        x11-xserver-utils)
    local missing=() package
    for package in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "== installing in the Debian 13 root: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# How Qt for Windows is configured; the cache's name carries a hash of these
# lines and of the fixes below, so that a change builds a new prefix.
qtbase_options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_GENERATE_SBOM=OFF
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF -DFEATURE_freetype=OFF
    -DFEATURE_icu=OFF -DFEATURE_openssl=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF
)
qtmultimedia_options=(
    -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_GENERATE_SBOM=OFF
    -DFEATURE_ffmpeg=OFF -DFEATURE_gstreamer=OFF -DFEATURE_pulseaudio=OFF -DFEATURE_alsa=OFF
    -DFEATURE_pipewire=OFF -DFEATURE_spatialaudio=OFF
)
qt_prefix() {
    local hash
    hash=$({ printf '%s\n' "${qtbase_options[@]}" "${qtmultimedia_options[@]}"
        declare -f qt_fix_sources; cat cmake/mingw-w64.cmake; } | sha256sum | cut -c1-12)
    echo "$KX_CACHE/qt-windows-$qt_version-$hash"
}

# Debian's repacked qtbase, built with OpenGL off: the Windows plugin's
# software-GL check is OpenGL's own. qtmultimedia asks for a Windows
# ShaderTools package, where only the host's qsb is needed.
qt_fix_sources() {
    local window=qtbase/src/plugins/platforms/windows/qwindowswindow.cpp
    grep -q 'static inline bool isSoftwareGl' "$window"
    sed -i '/static inline bool isSoftwareGl/,/^}/s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' "$window"
    grep -q '^#if QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)$' "$window"
    sed -i 's/^find_package(Qt6 COMPONENTS ShaderTools)$/find_package(Qt6 COMPONENTS ShaderToolsTools)/' \
        qtmultimedia/src/multimedia/CMakeLists.txt
    grep -q '^find_package(Qt6 COMPONENTS ShaderToolsTools)$' qtmultimedia/src/multimedia/CMakeLists.txt
}

# Debian 13's qt6-base and qt6-multimedia sources, unpacked with Debian's
# patches, and fixed (qt_fix_sources), in $KX_WORK/qt-src.
qt_sources() {
    local src=$KX_WORK/qt-src apt=$KX_WORK/apt
    rm -rf "$src" "$apt"
    mkdir -p "$src" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
    # A private apt configuration with trixie's deb-src, so that no apt
    # sources of any machine change.
    cat >"$apt/apt.conf" <<CONF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
Dir::State::status "/var/lib/dpkg/status";
Debug::NoLocking "true";
APT::Sandbox::User "root";
CONF
    printf 'Types: deb-src\nURIs: %s\nSuites: trixie trixie-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$KX_MIRROR" >"$apt/sources.list.d/trixie-src.sources"
    APT_CONFIG=$apt/apt.conf apt-get update -qq
    (cd "$src" && APT_CONFIG=$apt/apt.conf apt-get source -qq --download-only qt6-base qt6-multimedia &&
        for dsc in *.dsc; do dpkg-source -q -x "$dsc"; done && mv qt6-base-*/ qtbase && mv qt6-multimedia-*/ qtmultimedia)
    grep -q "^Version: $qt_version" "$src"/qt6-base_*.dsc ||
        { echo "windows-root.sh: Debian 13's qt6-base is not Qt $qt_version" >&2; exit 1; }
    (cd "$src" && qt_fix_sources)
}

qt() {
    local prefix src
    export CCACHE_DIR=$KX_CACHE/ccache-windows
    prefix=$(qt_prefix)
    if [ -f "$prefix/.complete" ]; then
        echo "== Qt $qt_version for Windows: cached in $prefix"
        return 0
    fi
    echo "== Qt $qt_version for Windows from Debian 13's source, into $prefix (once; about 45-60 min on 2 cores)"
    local start=$SECONDS jobs
    jobs=$(nproc)
    src=$KX_WORK/qt-src
    # A build cut short goes on where it stopped: its trees stay, marked
    # with the prefix they build.
    if [ "$(cat "$KX_WORK/qt-build-of" 2>/dev/null)" != "$prefix" ]; then
        qt_sources
        rm -rf "$prefix" "$KX_WORK/qtbase-build" "$KX_WORK/qtmultimedia-build"
        echo "$prefix" >"$KX_WORK/qt-build-of"
    fi
    if [ ! -f "$KX_WORK/qtbase-build/build.ninja" ]; then
        # Installed where it stays (Qt's toolchain file names its own
        # folder), and marked complete at the end.
        cmake -G Ninja -S "$src/qtbase" -B "$KX_WORK/qtbase-build" \
            -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DQT_USE_CCACHE=ON \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            -DCMAKE_INSTALL_PREFIX="$prefix" "${qtbase_options[@]}" >"$KX_WORK/qtbase-configure.log" 2>&1 ||
            { tail -n 40 "$KX_WORK/qtbase-configure.log"; rm -rf "$KX_WORK/qtbase-build"; exit 1; }
    fi
    cmake --build "$KX_WORK/qtbase-build" -j"$jobs"
    cmake --install "$KX_WORK/qtbase-build" >/dev/null
    echo "== qtbase built and installed after $(((SECONDS - start) / 60)) min"
    if [ ! -f "$KX_WORK/qtmultimedia-build/build.ninja" ]; then
        "$prefix/bin/qt-cmake" -G Ninja -S "$src/qtmultimedia" -B "$KX_WORK/qtmultimedia-build" \
            -DQT_USE_CCACHE=ON "${qtmultimedia_options[@]}" >"$KX_WORK/qtmultimedia-configure.log" 2>&1 ||
            { tail -n 40 "$KX_WORK/qtmultimedia-configure.log"; rm -rf "$KX_WORK/qtmultimedia-build"; exit 1; }
    fi
    cmake --build "$KX_WORK/qtmultimedia-build" -j"$jobs"
    cmake --install "$KX_WORK/qtmultimedia-build" >/dev/null
    touch "$prefix/.complete"
    rm -rf "$KX_WORK/qtbase-build" "$KX_WORK/qtmultimedia-build" "$src" "$KX_WORK/qt-build-of"
    echo "== Qt $qt_version for Windows built in $(((SECONDS - start) / 60)) min: $prefix ($(du -sh "$prefix" | cut -f1))"
}

build_dir=$here/build-windows
# Qt and the program are built with precompiled headers.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

# The program cross-built with Qt for Windows; its artwork tool built for
# this machine first, as the artwork is drawn during the build.
build() {
    local prefix start=$SECONDS
    export CCACHE_DIR=$KX_CACHE/ccache-kronolux-windows
    prefix=$(qt_prefix)
    [ -f "$prefix/.complete" ] || { echo "windows-root.sh: Qt for Windows is not built yet (step qt)" >&2; exit 1; }
    echo "== the program for Windows, in build-windows/"
    mkdir -p "$build_dir"
    cmake -G Ninja -S "$here" -B "$build_dir/host" -DCMAKE_BUILD_TYPE=Release -DKX_TESTS=OFF -DKX_BENCH=OFF \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >"$build_dir/host-configure.log" 2>&1 ||
        { tail -n 40 "$build_dir/host-configure.log"; exit 1; }
    # The Linux build's program, too: the end-to-end run compares the
    # windows.
    cmake --build "$build_dir/host" --target kx_draw_artwork kronolux
    "$prefix/bin/qt-cmake" -G Ninja -S "$here" -B "$build_dir/cross" -DCMAKE_BUILD_TYPE=Release \
        -DKX_TESTS=ON -DKX_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DKX_HOST_DRAW_ARTWORK="$build_dir/host/bin/kx_draw_artwork" \
        -DKX_LINUX_PROGRAM="$build_dir/host/bin/kronolux" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$here/tests/windows/wine_run.sh;$prefix/bin" >"$build_dir/cross-configure.log" 2>&1 ||
        { tail -n 40 "$build_dir/cross-configure.log"; exit 1; }
    # The program; the tests are built by the step that runs them.
    cmake --build "$build_dir/cross" --target kronolux
    echo "== built in $((SECONDS - start)) s"
}

# The DLLs a Windows module imports, found in Qt's prefix and MinGW's
# runtime folders, and theirs in turn; the system's own DLLs are not there.
imported_dlls() {
    local queue=("$@") seen=() module dll folder found folders
    folders=("$(qt_prefix)/bin" "$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix | sort -V | tail -n 1)"
        /usr/x86_64-w64-mingw32/lib)
    while [ ${#queue[@]} -ne 0 ]; do
        module=${queue[0]}
        queue=("${queue[@]:1}")
        for dll in $(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\s*DLL Name: //p'); do
            [[ " ${seen[*]} " == *" ${dll,,} "* ]] && continue
            seen+=("${dll,,}")
            found=""
            for folder in "${folders[@]}"; do
                [ -f "$folder/$dll" ] && { found=$folder/$dll; break; }
            done
            [ -n "$found" ] || continue
            echo "$found"
            queue+=("$found")
        done
    done
}

# The folder of the program's files, as the installer and the zip hold them.
stage() {
    local prefix version exe plugin
    prefix=$(qt_prefix)
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/cross/CMakeCache.txt")
    stage_dir=$build_dir/stage/kronolux-$version
    rm -rf "$build_dir/stage"
    mkdir -p "$stage_dir/platforms" "$stage_dir/styles"
    exe=$build_dir/cross/bin/kronolux.exe
    cp "$exe" "$build_dir/cross/bin/dig.TTF" "$stage_dir/"
    sed 's/$/\r/' LICENSE >"$stage_dir/LICENSE.txt"
    cp "$prefix/plugins/platforms/qwindows.dll" "$stage_dir/platforms/"
    cp "$prefix/plugins/styles/qmodernwindowsstyle.dll" "$stage_dir/styles/"
    for dll in $(imported_dlls "$exe" "$stage_dir"/platforms/*.dll "$stage_dir"/styles/*.dll | sort -u); do
        cp "$dll" "$stage_dir/"
    done
    find "$stage_dir" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
    echo "== the program's files ($(du -sh "$stage_dir" | cut -f1)): $(cd "$stage_dir" && find . -type f | sed 's|^./||' | sort | tr '\n' ' ')"
}

# The installer and the zip, in dist/.
package() {
    local stage_dir version nsis files removals
    stage
    version=${stage_dir##*/kronolux-}
    mkdir -p dist
    nsis=$build_dir/nsis
    mkdir -p "$nsis"
    files=$nsis/files.nsh
    removals=$nsis/removals.nsh
    # One File line a file, each in its folder; the removals the other way
    # round, the folders last and each only when empty.
    python3 - "$stage_dir" "$files" "$removals" <<'PY'
import os, sys
stage, files, removals = sys.argv[1:4]
walk = sorted((os.path.relpath(folder, stage), sorted(names)) for folder, _, names in os.walk(stage))
def windows(path):
    return "$INSTDIR" + ("" if path == "." else "\\" + path.replace("/", "\\"))
with open(files, "w") as out:
    for folder, names in walk:
        out.write(f'SetOutPath "{windows(folder)}"\n')
        out.writelines(f'File "{os.path.join(stage, folder, name)}"\n' for name in names)
with open(removals, "w") as out:
    for folder, names in reversed(walk):
        out.writelines(f'Delete "{windows(os.path.normpath(os.path.join(folder, name)))}"\n' for name in names)
        if folder != ".":
            out.write(f'RMDir "{windows(folder)}"\n')
PY
    makensis -V2 -DVERSION="$version" -DFILES="$files" -DREMOVALS="$removals" \
        -DICON="$build_dir/cross/tools/artwork/artwork/kronolux.ico" -DLICENSE="$stage_dir/LICENSE.txt" \
        -DESTIMATED_SIZE="$(du -sk "$stage_dir" | cut -f1)" -DOUTFILE="$here/dist/kronolux-$version-setup.exe" \
        packaging/windows/kronolux.nsi
    rm -f "dist/kronolux-$version-windows.zip"
    (cd "$build_dir/stage" && zip -q -9 -r "$here/dist/kronolux-$version-windows.zip" "kronolux-$version")
    echo "== dist/kronolux-$version-setup.exe ($(du -h "dist/kronolux-$version-setup.exe" | cut -f1))," \
        "dist/kronolux-$version-windows.zip ($(du -h "dist/kronolux-$version-windows.zip" | cut -f1))"
}

# The tests under wine: the unit tests and the end-to-end runs through
# ctest, in one wine prefix made for this run; then the installer and the
# zip, each in a fresh prefix of its own.
run_tests() {
    local run status=0 version start=$SECONDS
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/cross/CMakeCache.txt")
    CCACHE_DIR=$KX_CACHE/ccache-kronolux-windows cmake --build "$build_dir/cross"
    echo "== tests built after $((SECONDS - start)) s"
    run=$(mktemp -d "${TMPDIR:-/tmp}/kronolux-wine.XXXXXX")
    export WINEPREFIX=$run/prefix
    echo "== tests under wine ($(wine --version)), prefix $WINEPREFIX"
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" wineboot -i >/dev/null 2>&1
    # Windows has Arial, for which the window asks; Liberation Sans has its
    # metrics, and is what the Linux build shows.
    WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f >/dev/null
    wineserver -w
    echo "== the wine prefix made in $((SECONDS - start)) s"
    xvfb-run -a -s '-screen 0 1280x1024x24' ctest --test-dir "$build_dir/cross" -L unit -j"$(nproc)" \
        --output-on-failure || status=1
    echo "== unit tests after $((SECONDS - start)) s"
    wineserver -k || true
    ctest --test-dir "$build_dir/cross" -L e2e --output-on-failure || status=1
    echo "== end-to-end runs after $((SECONDS - start)) s"
    wineserver -k || true
    xvfb-run -a -s '-screen 0 1280x1024x24' python3 tests/windows/packages.py "dist/kronolux-$version-setup.exe" \
        "dist/kronolux-$version-windows.zip" "$build_dir/package-artifacts" || status=1
    echo "== installer and zip after $((SECONDS - start)) s"
    rm -rf "$run"
    return "$status"
}

main() {
for step in "$@"; do
    case $step in
    packages | qt | build | package) "$step" ;;
    test) run_tests ;;
    *) echo "windows-root.sh: step '$step' is not there yet" >&2; exit 2 ;;
    esac
done
}
# Read whole before it runs, so that an edit to this file during a long run
# changes nothing of that run.
main "$@"; exit
