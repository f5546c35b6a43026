# The window layer: run-time helpers, timers and message boxes; the form and
# its controls; font registration. The font test runs in a process of its own
# because a registered application font stays for the life of the process.
# Elapsed time on the wrapping tick count is checked with the stopwatch's own
# arithmetic.
kx_add_test(platform_test LIBS kx_platform kx_clock)

kx_add_test(platform_form_test LIBS kx_platform)

kx_add_test(platform_font_test LIBS kx_platform)
# The test registers the clock font that the build draws beside the tests.
add_dependencies(platform_font_test kx_font)

# The embedded pictures come with the window's artwork.
kx_add_test(picture_file_test LIBS kx_platform kx_artwork)
