# SPDX-License-Identifier: GPL-3.0-or-later
# The competition timer's signal: synthesised signals through the decoder,
# and which of its packets are trusted.
kx_add_test(stackmat_decoder_test LIBS kx_stackmat)
kx_add_test(stackmat_trust_test LIBS kx_stackmat)
