// SPDX-License-Identifier: GPL-3.0-or-later
// Key mapping: Qt's keys, buttons and modifiers as the program knows them.
#include "platform/input/key_codes.h"

#include "platform/input/key_letters.h"

#include <QKeyEvent>

// Turns Qt key codes, modifiers and mouse buttons into the program's own key codes and shift bits
// through stateless lookups. A key event goes through the plain code table first, and the scan
// code is consulted only when that table gives 0 for a non-Latin letter. Shift states are built
// separately, from the flags the caller passes in.
WORD VirtualKeyOf(int qtKey)
{
    // Qt's codes for space, digits and capital letters are the Windows ones.
    if (qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return static_cast<WORD>(qtKey);
    }
    // Relies on Qt numbering F1 to F24 consecutively: F5 is 4 past F1, so it gives 0x70 + 4 =
    // 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return static_cast<WORD>(0x70 + (qtKey - Qt::Key_F1));
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, so both must give the Tab code; Shift shows only in the
    // shift state.
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

WORD VirtualKeyOf(const QKeyEvent &event)
{
    const WORD key = VirtualKeyOf(event.key());
    // An accented Latin letter such as É also has no code, but it stops here with 0.
    if (key != 0 || !IsNonLatinLetter(event.key())) {
        return key;
    }
    return LatinLetterKeyOfScanCode(event.nativeScanCode());
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // Each flag adds its own bit, so Shift with the left button gives 1 + 8 = 9; ssDouble is never
    // set here.
    TShiftState state = 0;
    state |= modifiers.testFlag(Qt::ShiftModifier) ? ssShift : 0;
    state |= modifiers.testFlag(Qt::AltModifier) ? ssAlt : 0;
    state |= modifiers.testFlag(Qt::ControlModifier) ? ssCtrl : 0;
    state |= buttons.testFlag(Qt::LeftButton) ? ssLeft : 0;
    state |= buttons.testFlag(Qt::RightButton) ? ssRight : 0;
    state |= buttons.testFlag(Qt::MiddleButton) ? ssMiddle : 0;
    return state;
}
