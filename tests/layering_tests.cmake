# SPDX-License-Identifier: GPL-3.0-or-later
# The libraries link only downward: the built archives read with nm, and the
# sources' includes. check_layering.py holds the table of floors. It reads
# the archives of the build, so it runs after the tests are built.
add_test(NAME layering
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/check_layering.py
            ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${CMAKE_NM} ${CMAKE_SYSTEM_NAME})
set_tests_properties(layering PROPERTIES
    LABELS unit
    TIMEOUT 60
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
