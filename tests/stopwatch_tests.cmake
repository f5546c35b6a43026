kx_add_test(clock_display_test LIBS kx_ui)
kx_add_test(start_signal_test LIBS kx_ui)
