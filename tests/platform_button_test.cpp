// SPDX-License-Identifier: GPL-3.0-or-later
// Keys on a button: they reach the handlers as the program's key codes, a
// held key repeats only its key-down, and a focused button is pressed by
// Enter or Space.
#include "control_fixtures.h"

#include <QApplication>
#include <QTest>

// Feeds synthetic key events to a TButton and checks what its OnKeyDown, OnKeyUp and OnClick
// handlers receive. The tests of key codes and repeats send events straight to the button of a
// form that is never shown; the focus test shows the form and lets the key find its way through
// the window. Every test that sends input builds its own form and button, so what can leak from
// one to the next is the observer held by the global Application, which cleanup resets.
class PlatformButtonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    // Keys on a button.
    void keysArriveAsVirtualKeys_data();
    void keysArriveAsVirtualKeys();
    void heldKeyRepeatsKeyDownOnly();
    void focusedButtonIsPressedByKey_data();
    void focusedButtonIsPressedByKey();
    void buttonWithoutOnClickDoesNothing();
};

// Qt Test runs this slot after each test function and each data row, even when a failed check has
// returned early from the test.
void PlatformButtonTest::cleanup()
{
    // A test that failed half-way may leave a replaced observer behind.
    Application->SetMessageBoxObserver({});
}

// ---- keys ----

void PlatformButtonTest::keysArriveAsVirtualKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("code");
    QTest::addColumn<TShiftState>("shift");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("space") << Qt::Key_Space << none << 32 << TShiftState(0);
    QTest::newRow("T") << Qt::Key_T << none << 84 << TShiftState(0);
    QTest::newRow("Z") << Qt::Key_Z << none << 90 << TShiftState(0);
    // A row must stream exactly the type of its column. A single modifier is a plain enum value
    // and has to be wrapped in the flags type, while joining two with | already yields it.
    QTest::newRow("shift+A") << Qt::Key_A << Qt::KeyboardModifiers(Qt::ShiftModifier) << 65 << ssShift;
    QTest::newRow("ctrl+Z") << Qt::Key_Z << Qt::KeyboardModifiers(Qt::ControlModifier) << 90 << ssCtrl;
    // The code names the key and not the character typed: T gives 84 with or without modifiers,
    // and these show up only in the shift state.
    QTest::newRow("alt+shift+T") << Qt::Key_T << (Qt::AltModifier | Qt::ShiftModifier) << 84 << (ssAlt | ssShift);
    QTest::newRow("digit 0") << Qt::Key_0 << none << 48 << TShiftState(0);
    QTest::newRow("digit 9") << Qt::Key_9 << none << 57 << TShiftState(0);
    QTest::newRow("return") << Qt::Key_Return << none << 13 << TShiftState(0);
    QTest::newRow("F1") << Qt::Key_F1 << none << 0x70 << TShiftState(0);
}

void PlatformButtonTest::keysArriveAsVirtualKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, code);
    QFETCH(TShiftState, shift);

    TForm form;
    auto *button = new TButton(&form);
    QList<std::pair<int, TShiftState>> downs;
    QList<std::pair<int, TShiftState>> ups;
    button->OnKeyDown = [&downs](TObject *, WORD &key, TShiftState state) { downs.append({key, state}); };
    button->OnKeyUp = [&ups](TObject *, WORD &key, TShiftState state) { ups.append({key, state}); };

    sendKey(button, QEvent::KeyPress, key, modifiers);
    sendKey(button, QEvent::KeyRelease, key, modifiers);
    // Comparing whole lists checks the number of calls too: one press must give exactly one entry,
    // and so must one release.
    QCOMPARE(downs, (QList<std::pair<int, TShiftState>>{{code, shift}}));
    QCOMPARE(ups, (QList<std::pair<int, TShiftState>>{{code, shift}}));
}

void PlatformButtonTest::heldKeyRepeatsKeyDownOnly()
{
    TForm form;
    auto *button = new TButton(&form);
    QStringList journal;
    int clicks = 0;
    button->OnKeyDown = [&journal](TObject *, WORD &key, TShiftState) { journal << u"down %1"_s.arg(key); };
    button->OnKeyUp = [&journal](TObject *, WORD &key, TShiftState) { journal << u"up %1"_s.arg(key); };
    button->OnClick = [&clicks](TObject *) { ++clicks; };

    // A held key: its first press, then repeats, each repeat a press that
    // may come with a release flagged as part of the repeat.
    sendKey(button, QEvent::KeyPress, Qt::Key_Space);
    // The last argument flags the event as part of the repeat. This release must neither add an
    // "up" to the journal nor count as a click.
    sendKey(button, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, true);
    sendKey(button, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true);
    sendKey(button, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true);
    sendKey(button, QEvent::KeyRelease, Qt::Key_Space);
    // Three presses give three "down 32", but of the two releases only the last, unflagged one
    // gives "up 32" and completes the single click.
    QCOMPARE(journal, (QStringList{u"down 32"_s, u"down 32"_s, u"down 32"_s, u"up 32"_s}));
    QCOMPARE(clicks, 1);
}

void PlatformButtonTest::focusedButtonIsPressedByKey_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("space") << Qt::Key_Space;
    QTest::newRow("return") << Qt::Key_Return;
    QTest::newRow("enter") << Qt::Key_Enter;
}

void PlatformButtonTest::focusedButtonIsPressedByKey()
{
    QFETCH(Qt::Key, key);

    TForm form;
    auto *button = new TButton(&form);
    button->SetBounds(0, 0, 40, 20);
    int clicks = 0;
    int keyDowns = 0;
    button->OnClick = [&clicks](TObject *) { ++clicks; };
    button->OnKeyDown = [&keyDowns](TObject *, WORD &, TShiftState) { ++keyDowns; };
    form.FinishLayout();
    form.Show();
    // A widget gets the keyboard focus only in an active window, so the checks below would be
    // unreliable without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), button);

    // Sent to the window and not to the button, so that the key arrives only if the focus is
    // really there. The click is a press plus a release, hence one key-down and one OnClick.
    QTest::keyClick(form.windowHandle(), key);
    QCOMPARE(clicks, 1);
    QCOMPARE(keyDowns, 1);
}

void PlatformButtonTest::buttonWithoutOnClickDoesNothing()
{
    // Set up before any input, so that an error box raised by one of the three presses below would
    // be counted.
    RecordedBoxes recorded;
    TForm form;
    auto *button = new TButton(&form);
    button->SetBounds(0, 0, 40, 20);
    form.FinishLayout();
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(recorded.boxes.size(), 0);
}

QTEST_MAIN(PlatformButtonTest)
#include "platform_button_test.moc"
