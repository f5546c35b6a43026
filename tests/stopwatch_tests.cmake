kx_add_test(clock_display_test LIBS kx_ui)
