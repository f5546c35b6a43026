kx_add_test(platform_test LIBS kx_platform)
