// SPDX-License-Identifier: GPL-3.0-or-later
// Errors that escape an event handler of any kind: shown in the error box,
// and the program goes on with the next event.
#include "control_fixtures.h"

#include <QTest>

#include <functional>

namespace {

// Makes one event handler at a time fail with a conversion error and checks that exactly one error
// box results and that the next event still arrives. Each data row carries a FailingHandler value;
// the test uses it to attach the failing handler to a timer, button, picture or form and to build
// a matching trigger. The trigger then runs twice against the same objects, with the boxes and
// calls counted across both runs.
enum class FailingHandler
{
    OnTimer,
    OnKeyDown,
    OnKeyUp,
    OnMouseDown,
    OnMouseUp,
    PictureOnClick,
    ButtonOnClick,
    OnShow
};

} // namespace

// Lets the enum travel through a test data column. The macro has to stand at global scope, so it
// follows the end of the namespace.
Q_DECLARE_METATYPE(FailingHandler)

class PlatformDispatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    // Errors.
    void errorInHandlerIsShownAndProgramGoesOn_data();
    void errorInHandlerIsShownAndProgramGoesOn();
};

void PlatformDispatchTest::cleanup()
{
    // A test that failed half-way may leave a replaced observer behind.
    Application->SetMessageBoxObserver({});
}

// ---- errors ----

void PlatformDispatchTest::errorInHandlerIsShownAndProgramGoesOn_data()
{
    QTest::addColumn<FailingHandler>("handler");
    QTest::newRow("OnTimer") << FailingHandler::OnTimer;
    QTest::newRow("OnKeyDown") << FailingHandler::OnKeyDown;
    QTest::newRow("OnKeyUp") << FailingHandler::OnKeyUp;
    QTest::newRow("OnMouseDown") << FailingHandler::OnMouseDown;
    QTest::newRow("OnMouseUp") << FailingHandler::OnMouseUp;
    QTest::newRow("OnClick of a picture") << FailingHandler::PictureOnClick;
    QTest::newRow("OnClick of a button") << FailingHandler::ButtonOnClick;
    QTest::newRow("OnShow") << FailingHandler::OnShow;
}

void PlatformDispatchTest::errorInHandlerIsShownAndProgramGoesOn()
{
    QFETCH(FailingHandler, handler);

    // Declared before the form and therefore destroyed after it, so it is still there while the
    // controls are torn down.
    RecordedBoxes recorded;
    TForm form;
    // Covers the point (25, 25) that the mouse rows click, while the button starts at x = 60 and
    // stays out of the way.
    TImage *picture = addPicture(&form, u"picture"_s, {0, 0, 50, 50}, Qt::gray);
    auto *button = new TButton(&form);
    button->SetBounds(60, 0, 40, 20);
    auto *timer = new TTimer(&form);
    timer->SetEnabled(true);
    form.FinishLayout();

    int calls = 0;
    // Reads a number that is none, as the program would from a bad caption;
    // the statement after it must not run.
    int reachedEnd = 0;
    // The wrappers below copy this lambda, but it holds references, so all copies count in the
    // same two variables.
    const auto fail = [&calls, &reachedEnd] {
        ++calls;
        StrToInt(u"PO"_s);
        ++reachedEnd;
    };
    const TNotifyEvent notify = [fail](TObject *) { fail(); };
    const TKeyEvent key = [fail](TObject *, WORD &, TShiftState) { fail(); };
    const TMouseEvent mouse = [fail](TObject *, TMouseButton, TShiftState, int, int) { fail(); };

    std::function<void()> trigger;
    switch (handler) {
    case FailingHandler::OnTimer:
        timer->OnTimer = notify;
        // Fires by hand, so the test need not wait for an interval to pass.
        trigger = [timer] { timer->Fire(); };
        break;
    case FailingHandler::OnKeyDown:
        button->OnKeyDown = key;
        // A key click sends both press and release; as only one of the two handlers is set in each
        // key row, the count stays at one.
        trigger = [button] { QTest::keyClick(button, Qt::Key_T); };
        break;
    case FailingHandler::OnKeyUp:
        button->OnKeyUp = key;
        trigger = [button] { QTest::keyClick(button, Qt::Key_T); };
        break;
    case FailingHandler::OnMouseDown:
        picture->OnMouseDown = mouse;
        trigger = [&form] { QTest::mouseClick(&form, Qt::LeftButton, Qt::NoModifier, {25, 25}); };
        break;
    case FailingHandler::OnMouseUp:
        picture->OnMouseUp = mouse;
        trigger = [&form] { QTest::mouseClick(&form, Qt::LeftButton, Qt::NoModifier, {25, 25}); };
        break;
    case FailingHandler::PictureOnClick:
        picture->OnClick = notify;
        trigger = [&form] { QTest::mouseClick(&form, Qt::LeftButton, Qt::NoModifier, {25, 25}); };
        break;
    case FailingHandler::ButtonOnClick:
        button->OnClick = notify;
        trigger = [button] { QTest::mouseClick(button, Qt::LeftButton); };
        break;
    case FailingHandler::OnShow:
        form.OnShow = notify;
        // The second run calls Show again without hiding the form first, and OnShow is expected to
        // run that time too.
        trigger = [&form] { form.Show(); };
        break;
    }

    trigger();
    QCOMPARE(calls, 1);
    // Zero here proves that StrToInt left the handler by an exception; calls alone would also be 1
    // if it had returned.
    QCOMPARE(reachedEnd, 0);
    QCOMPARE(recorded.boxes.size(), 1);
    const MessageBoxRecord box = recorded.boxes.first();
    QVERIFY(box.error);
    QCOMPARE(box.caption, Application->Title());
    QCOMPARE(box.text, u"'PO' ist kein gültiger Integerwert."_s);

    // The program goes on: the next event reaches the handler again.
    trigger();
    QCOMPARE(calls, 2);
    QCOMPARE(recorded.boxes.size(), 2);
    // Checked in every row: an error, even one from OnTimer itself, must not switch the timer off.
    QVERIFY(timer->Enabled());
    // The error must not keep the form from appearing. Other rows never call Show, so there is
    // nothing to check for them.
    if (handler == FailingHandler::OnShow) {
        QVERIFY(form.isVisible());
    }
}

QTEST_MAIN(PlatformDispatchTest)
#include "platform_dispatch_test.moc"
