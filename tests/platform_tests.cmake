# The window layer: run-time helpers, timers and message boxes; the form and
# its controls; font registration.
kx_add_test(platform_test LIBS kx_platform)
# Elapsed time on the wrapping tick count is checked with the stopwatch's own
# header-only arithmetic.
target_include_directories(platform_test PRIVATE ${PROJECT_SOURCE_DIR}/stopwatch)

kx_add_test(platform_form_test LIBS kx_platform)
