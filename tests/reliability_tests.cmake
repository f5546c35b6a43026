# SPDX-License-Identifier: GPL-3.0-or-later
kx_add_test(reliability_test LIBS kx_form kx_time_entries TIMEOUT 600)
