// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the widget tests, on plain Qt widgets so that the
// platform tests can use them without the timer window: key events as the
// keyboard sends them, and the control of a form that holds a widget.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace widget_helpers {

// The text a key event carries: a space for the space bar, the small letter
// for a letter key, nothing for the rest (no handler here reads more).
inline QString keyText(Qt::Key key)
{
    return key == Qt::Key_Space                   ? QStringLiteral(" ")
           : key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(u'a' + (key - Qt::Key_A)))
                                                  : QString();
}

// One key event sent straight to a widget, as the keyboard would send it.
inline void sendKey(QWidget *to, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    bool autoRepeat = false)
{
    QKeyEvent event(type, key, modifiers, keyText(key), autoRepeat);
    QCoreApplication::sendEvent(to, &event);
}

// The direct child of the form that holds a widget, or null.
inline QWidget *controlOf(const QWidget &form, QWidget *widget)
{
    while (widget && widget->parentWidget() != &form) {
        widget = widget->parentWidget();
    }
    return widget;
}

} // namespace widget_helpers
