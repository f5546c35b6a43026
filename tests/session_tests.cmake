# SPDX-License-Identifier: GPL-3.0-or-later
# The session log: time keys and the fastest and slowest of a window of
# entries alone, then on the form the time text, accepting a solve and
# records, the last twelve, and the session commands.
kx_add_test(timelist_test LIBS kx_timelist)
kx_add_test(time_text_test LIBS kx_ui)
kx_add_test(session_records_test LIBS kx_ui kx_timelist)
kx_add_test(session_extremes_test LIBS kx_ui)
kx_add_test(session_commands_test LIBS kx_ui kx_timelist)
