# SPDX-License-Identifier: GPL-3.0-or-later
# The built program answers --help and --version, and refuses an unknown
# option, before it connects to any display: it runs here with none at all,
# where opening the application would abort.
#   cmake -DPROGRAM=<kronolux> -DVERSION=<version> [-DEMULATOR=<command|argument...>] -P program_options.cmake
# A Windows build's program runs under the emulator, and ends its lines with
# CR LF, which are read as LF here.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
# No sound server answers here, whatever runs on the machine.
set(ENV{PULSE_SERVER} "unix:/nonexistent/kronolux-test/native")

set(failures 0)
string(REPLACE "|" ";" emulator "${EMULATOR}")
function(expect status output_pattern error_pattern)
    execute_process(COMMAND ${emulator} ${PROGRAM} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE error TIMEOUT 60)
    string(REPLACE "\r\n" "\n" output "${output}")
    string(REPLACE "\r\n" "\n" error "${error}")
    if(NOT result STREQUAL status OR NOT output MATCHES "${output_pattern}" OR NOT error MATCHES "${error_pattern}")
        message(SEND_ERROR "kronolux ${ARGN}: status ${result} (wanted ${status})\n"
                           "stdout:\n${output}\nstderr:\n${error}")
    endif()
endfunction()

expect(0 "^Usage: kronolux .*kronolux\\(1\\)" "^$" --help)
expect(0 "^kronolux ${VERSION}\nCopyright" "^$" --version)
expect(2 "^$" "^kronolux: unknown option '--no-such-option'\n" --no-such-option)
# Without a sound server: said in the program's own words, no line of Qt's,
# and the program ends before any window with status 3.
expect(3 "^$" "^kronolux: no sound server answers [^\n]*\n$" --list-inputs)
expect(3 "^$" "^kronolux: there is no sound input 'no-such-input': no sound server answers [^\n]*\n$"
       --stackmat=no-such-input)
expect(3 "^$" "^kronolux: there is no sound input 'no-such-input': no sound server answers" --stackmat no-such-input)
