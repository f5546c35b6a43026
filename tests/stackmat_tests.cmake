# SPDX-License-Identifier: GPL-3.0-or-later
# The competition timer's signal: synthesised signals through the decoder.
kx_add_test(stackmat_decoder_test LIBS kx_stackmat)
