# SPDX-License-Identifier: GPL-3.0-or-later
# The clock's arithmetic alone, then the clock display and the start signal
# on the form.
kx_add_test(clock_test LIBS kx_clock)
kx_add_test(clock_display_test LIBS kx_form kx_clock)
kx_add_test(start_signal_test LIBS kx_form)
# The window following a competition timer, on packets as the decoder gives them.
kx_add_test(stackmat_timer_test LIBS kx_form kx_stackmat)
# The cue in the window that shows what the competition timer's input hears.
kx_add_test(stackmat_cue_test LIBS kx_form)
if(TARGET kx_font)
    add_dependencies(stackmat_cue_test kx_font)
endif()
