// SPDX-License-Identifier: GPL-3.0-or-later
// A timer window for widget tests: the tick count and the calendar clock are
// moved by the test, message boxes are recorded instead of shown, and keys
// and mouse presses go through the real widgets. Time passes only when the
// test says so: pass() lets the timers tick as they fall due on the way,
// advance() moves the count as a busy thread would see it, without a tick,
// and the timers can be fired by hand.
#pragma once

#include "ui/Unit1.h"
#include "widget_helpers.h"

#include <QTest>

#include <memory>

class FormFixture
{
public:
    FormFixture()
    {
        TickBaseHundredths = TickBaseSeconds = TickBaseMinutes = 0;
        PopCount = 0;
        SetTickSource([this] { return ticks; });
        SetCalendarSource([this] { return calendar; });
        Application->SetMessageBoxObserver([this](const MessageBoxRecord &box) { boxes.append(box); });
        form = std::make_unique<TForm1>();
        Form1 = form.get();
    }

    ~FormFixture()
    {
        Form1 = nullptr;
        form.reset();
        Application->SetMessageBoxObserver({});
        ResetTickSource();
        ResetCalendarSource();
    }

    FormFixture(const FormFixture &) = delete;
    FormFixture &operator=(const FormFixture &) = delete;

    TForm1 &window() { return *form; }

    // Runs the window's start-up as showing it would (font, first scramble).
    void start() { form->FormShow(form.get()); }

    void advance(DWORD milliseconds) { ticks += milliseconds; }
    void pass(DWORD milliseconds) { PassTime(ticks, milliseconds); }

    // Keys reach BTN_START as the keyboard would send them.
    void press(Qt::Key key, bool autoRepeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        widget_helpers::sendKey(form->BTN_START, QEvent::KeyPress, key, modifiers, autoRepeat);
    }
    void release(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        widget_helpers::sendKey(form->BTN_START, QEvent::KeyRelease, key, modifiers, autoRepeat);
    }
    // A key that went down or came up at `stamp` on the tick count, as the
    // display server stamps it, handled now.
    void pressStamped(DWORD stamp, Qt::Key key = Qt::Key_Space)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, widget_helpers::keyText(key), false);
        event.setTimestamp(stamp);
        QCoreApplication::sendEvent(form->BTN_START, &event);
    }
    void releaseStamped(DWORD stamp, Qt::Key key = Qt::Key_Space)
    {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, widget_helpers::keyText(key), false);
        event.setTimestamp(stamp);
        QCoreApplication::sendEvent(form->BTN_START, &event);
    }

    // A tick of Timer1 after the tick count moved on; false if the clock is off.
    bool refresh(DWORD milliseconds = 0)
    {
        advance(milliseconds);
        return form->Timer1->Fire();
    }
    bool fireTimer2() { return form->Timer2->Fire(); }

    // A full solve: hold to green, release, run, stop, accept (the accepting
    // press arms again; its release leaves the signal idle).
    void solve(DWORD milliseconds)
    {
        press(Qt::Key_Space);
        fireTimer2();
        release(Qt::Key_Space);
        refresh(milliseconds);
        press(Qt::Key_Space);
        release(Qt::Key_Space);
        press(Qt::Key_Space);
        release(Qt::Key_Space);
    }

    // The clock as it reads on screen.
    QString display() const { return form->ReadTimeText(); }

    // Mouse on the window's client area, where the pointer is.
    void mousePress(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(form.get(), button, Qt::NoModifier, at);
    }
    void mouseRelease(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(form.get(), button, Qt::NoModifier, at);
    }
    void click(const TGraphicControl *control, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint centre = control->BoundsRect().center();
        mousePress(centre, button);
        mouseRelease(centre, button);
    }

    DWORD ticks = 0x1000;
    DWORD calendar = 1'700'000'000;
    QList<MessageBoxRecord> boxes;

private:
    std::unique_ptr<TForm1> form;
};
