# SPDX-License-Identifier: GPL-3.0-or-later
# The window layer: run-time helpers, timers and message boxes; the form and
# its controls; font registration. The font test runs in a process of its own
# because a registered application font stays for the life of the process.
# Elapsed time on the wrapping tick count is checked with the stopwatch's own
# arithmetic.
kx_add_test(platform_test LIBS kx_controls kx_lifecycle kx_clock)

# The form and its controls, one test per family of classes; each builds
# small forms of its own in code (control_fixtures.h).
foreach(name platform_form_test platform_form_mouse_test platform_labels_test platform_button_test
             platform_list_box_test platform_dispatch_test platform_status_lamp_test)
    kx_add_test(${name} LIBS kx_controls)
endforeach()

kx_add_test(platform_font_test LIBS kx_controls)
# The test registers the clock font that the build draws beside the tests.
add_dependencies(platform_font_test kx_font)

# The embedded pictures come with the window's artwork.
kx_add_test(picture_file_test LIBS kx_controls kx_artwork)

# The program's options: the reading as a table, and the built program
# answering without a display.
kx_add_test(command_line_test LIBS kx_lifecycle)
# Cross-built, the program runs through the emulator (wine).
string(REPLACE ";" "|" kx_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
add_test(NAME program_options
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:kronolux> -DVERSION=${PROJECT_VERSION}
            "-DEMULATOR=${kx_emulator}" -P ${CMAKE_CURRENT_SOURCE_DIR}/program_options.cmake)
set_tests_properties(program_options PROPERTIES LABELS unit TIMEOUT 60)

# Letter keys under non-Latin keyboard layouts.
kx_add_test(key_letters_test LIBS kx_input)
# A key's moment, the stamp clocks and the stamps kept for a screen reader's
# copies of the keys: on the input floor alone, no widget.
kx_add_test(key_moment_test LIBS kx_input)

# How the program ends, or lives on, when its compositor goes away.
kx_add_test(display_loss_test LIBS kx_lifecycle)
# The sound input's samples, as the decoder takes them.
kx_add_test(sample_format_test LIBS kx_sound)

# Screens of other scales and places: the pictures and the clock's glyph
# images for each device pixel ratio, and the window's place on a monitor.
kx_add_test(screens_test LIBS kx_controls kx_artwork kx_artwork_drawing)

# Dark and high-contrast desktop colours under the controls' own text.
kx_add_test(desktop_colours_test LIBS kx_controls)
