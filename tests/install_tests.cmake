# SPDX-License-Identifier: GPL-3.0-or-later
# Installing like a desktop program: each test installs this build into a
# scratch prefix of its own (cmake --install) or packs it with CPack into a
# scratch folder, and checks what a desktop and Debian's tools see. They need
# the Debian python3 and the tools of scripts/deps.sh test; a missing tool is
# a skip (code 77).
set(kx_install_scripts ${CMAKE_CURRENT_SOURCE_DIR}/install)
set(kx_install_python /usr/bin/python3)

add_test(NAME install_layout
    COMMAND ${kx_install_python} ${kx_install_scripts}/check_layout.py
            ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
add_test(NAME install_validate
    COMMAND ${kx_install_python} ${kx_install_scripts}/check_validate.py ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
add_test(NAME install_deb
    COMMAND ${kx_install_python} ${kx_install_scripts}/check_deb.py ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})
# cmake --install undone by the build folder's uninstall.cmake, with the
# routes mixed.
add_test(NAME install_uninstall
    COMMAND ${kx_install_python} ${kx_install_scripts}/check_uninstall.py
            ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})
# Debian's lintian on the package.
add_test(NAME install_lintian
    COMMAND ${kx_install_python} ${kx_install_scripts}/check_lintian.py ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})
# Every install and package build writes the build folder's install manifest,
# which the uninstall reads: one at a time.
set_tests_properties(install_layout install_validate install_deb install_uninstall install_lintian PROPERTIES
    LABELS install
    RESOURCE_LOCK kx_install_manifest
    SKIP_RETURN_CODE 77
    TIMEOUT 180
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")

# The installed program on an X server of its own, started from its menu entry.
add_test(NAME install_start
    COMMAND ${kx_install_python} ${kx_install_scripts}/start_installed.py
            ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install-artifacts)
set_tests_properties(install_start PROPERTIES
    LABELS "install;e2e"
    RUN_SERIAL TRUE
    SKIP_RETURN_CODE 77
    TIMEOUT 90
    # The program must find the X server, never the offscreen platform.
    ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=unset:;PYTHONDONTWRITEBYTECODE=set:1")
