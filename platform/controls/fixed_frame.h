// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a fixed-size window in its normal state where Qt draws its frame
// itself. On Wayland without the compositor's frames (weston; mutter without
// Xwayland) Qt 6.4 puts up its own title bar, which offers minimise and
// maximise boxes whatever the window allows, and sends the request before
// the program hears of it. On weston a minimised window is gone for good:
// nothing there brings it back.
#pragma once

#include <functional>

class QWidget;

// Whether Qt draws a window's frame itself: on Wayland, where the
// compositor draws none.
bool QtDrawsFrameOf(const QWidget *window);

// Watches a top-level window: a maximised or full-screen state is taken back
// as soon as the compositor has applied it (until then the window takes the
// size the compositor gives that state, whatever its own limits), and a
// minimised window is shown anew. Only where `qtDrawsFrame` holds for it when the state changes; a
// desktop's own frame and its rules are left alone.
void GuardFixedFrame(QWidget *window, std::function<bool(const QWidget *)> qtDrawsFrame = QtDrawsFrameOf);
