// SPDX-License-Identifier: GPL-3.0-or-later
// The window classes the program is built from: a form holding graphic
// controls (labels and pictures, drawn by the form in creation order) and
// windowed controls (buttons, list box, combo box, panels: widgets of their
// own that lie above every graphic control), and the millisecond timer.
//
// Properties are getter/setter pairs named after the property (Caption(),
// SetCaption()). Setting a property to the value it already has does nothing:
// no repaint, no timer restart.
//
// Each family of classes has its header; this one brings them all.
#pragma once

#include "platform/controls/colors_fonts.h"
#include "platform/controls/form.h"
#include "platform/controls/graphic_controls.h"
#include "platform/controls/handlers.h"
#include "platform/controls/list_box.h"
#include "platform/controls/status_lamp.h"
#include "platform/controls/timers.h"
#include "platform/controls/windowed_controls.h"
#include "platform/input/key_codes.h"
