# SPDX-License-Identifier: GPL-3.0-or-later
# The competition timer's signal: synthesised signals through the decoder.
# Four seconds of CPU in a normal build; the sanitizer build takes twenty
# times that, more on a busy machine.
kx_add_test(stackmat_decoder_test LIBS kx_stackmat TIMEOUT 300)
