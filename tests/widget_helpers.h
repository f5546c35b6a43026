// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the widget tests, on plain Qt widgets so that the
// platform tests can use them without the timer window: key events as the
// keyboard sends them, the control of a form that holds a widget, and a
// visitor of the modal boxes a handler opens.
#pragma once

#include "platform/controls/application.h"
#include "platform/controls/controls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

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

// Works from inside the event loop of the real modal boxes that the code
// under test opens: once a box is open, runs `inside` there (a test lets
// time pass under the box); then closes the boxes that are open, the newest
// first. It notes the most boxes open at once. Each look is a new zero-time
// single shot, so that a box opened by `inside` is looked at from its own
// loop too. Gives up after a bounded number of looks.
class UnderTheBox : public QObject
{
public:
    explicit UnderTheBox(std::function<void()> inside) : inside(std::move(inside))
    {
        QTimer::singleShot(0, this, &UnderTheBox::look);
    }

    bool ran = false;
    int mostOpen = 0;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if ((!box && ran) || ++looks > 10'000) {
            return;
        }
        QTimer::singleShot(0, this, &UnderTheBox::look);
        if (!box) {
            return;
        }
        mostOpen = std::max(mostOpen, Application->OpenBoxes());
        if (!ran) {
            ran = true;
            inside();
            return;
        }
        box->done(QMessageBox::Ok);
    }

    std::function<void()> inside;
    int looks = 0;
};

} // namespace widget_helpers
