# SPDX-License-Identifier: GPL-3.0-or-later
# The session log: time keys and the fastest and slowest of a window of
# entries alone, then on the form the time text, accepting a solve and
# records, the last twelve, and the session commands.
kx_add_test(time_entries_test LIBS kx_time_entries)
kx_add_test(time_text_test LIBS kx_form)
kx_add_test(session_records_test LIBS kx_form kx_time_entries)
kx_add_test(session_last_twelve_test LIBS kx_form)
kx_add_test(session_commands_test LIBS kx_form kx_time_entries)
