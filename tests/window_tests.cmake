# SPDX-License-Identifier: GPL-3.0-or-later
# The window, its start-up and the scramble; the scramble's turns alone.
kx_add_test(layout_test LIBS kx_form kx_turns kx_lifecycle)
# The desktop entry the window names is looked for among the installed files.
target_compile_definitions(layout_test PRIVATE KX_APP_SOURCE_DIR="${PROJECT_SOURCE_DIR}/app")
kx_add_test(startup_test LIBS kx_form kx_turns)
kx_add_test(turns_test LIBS kx_turns)
kx_add_test(scramble_test LIBS kx_form kx_turns)
# What a screen reader finds and hears, through Qt's accessibility interfaces.
# The offscreen platform has no accessibility bridge: the test turns Qt's
# own switch, which only Qt's private API reaches.
if(KX_HAVE_GUI_PRIVATE)
    kx_add_test(accessibility_test LIBS kx_form kx_turns kx_stackmat Qt6::GuiPrivate)
    # Each key's moment through a screen reader's bridge: keys come through
    # the window system's interface, from Qt's private API too.
    kx_add_test(key_timing_test LIBS kx_form kx_turns Qt6::GuiPrivate)
endif()

# The window tests measure the clock labels in the clock font, which the
# program loads from beside the executable.
if(TARGET kx_font)
    add_dependencies(layout_test kx_font)
    add_dependencies(startup_test kx_font)
    foreach(test accessibility_test key_timing_test)
        if(TARGET ${test})
            add_dependencies(${test} kx_font)
        endif()
    endforeach()
endif()
