# SPDX-License-Identifier: GPL-3.0-or-later
kx_add_test(reliability_test LIBS kx_ui kx_timelist TIMEOUT 600)
