# The session log: time text, accepting a solve and records, the last
# twelve, and the session commands.
kx_add_test(time_text_test LIBS kx_ui kx_session)
kx_add_test(session_records_test LIBS kx_ui kx_session)
kx_add_test(session_extremes_test LIBS kx_ui kx_session)
kx_add_test(session_commands_test LIBS kx_ui kx_session)
