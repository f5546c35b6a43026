# SPDX-License-Identifier: GPL-3.0-or-later
# The competition timer's signal: synthesised signals through the decoder,
# and which of its packets are trusted. The decoder's test takes four seconds
# of CPU in a normal build; the sanitizer build takes twenty times that, more
# on a busy machine.
kx_add_test(stackmat_decoder_test LIBS kx_stackmat TIMEOUT 300)
kx_add_test(stackmat_trust_test LIBS kx_stackmat)
# The listener over a capture of the test's own: the input found, lost when
# it goes or its stream stalls, and a sound server that starts late.
kx_add_test(stackmat_listener_test LIBS kx_sound)
