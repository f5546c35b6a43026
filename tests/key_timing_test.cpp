// SPDX-License-Identifier: GPL-3.0-or-later
// Each key counts from its own moment, also through a screen reader's
// bridge: the bridge's copies on their way to the form, the keys a screen
// reader keeps for itself, and a key whose handling waits for a box. The
// stamps kept for the copies are checked without a widget, in
// key_moment_test.cpp.
#include "form_fixture.h"
#include "key_strokes.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;
using namespace key_strokes;

namespace {

// A screen reader comes and goes as the desktop's accessibility bridge would
// say; the offscreen platform has no bridge to ask.
void SetScreenReader(bool active)
{
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

// Qt's AT-SPI bridge as it treats the keyboard's events: it takes each one
// and asks the screen reader, which keeps some for itself; for the others it
// later posts a copy that has lost its time stamp. Installed last, it sees
// the events before any other filter.
class BridgeStandIn : public QObject
{
public:
    explicit BridgeStandIn(std::function<bool(const QKeyEvent &)> keeps = {}) : keeps(std::move(keeps))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~BridgeStandIn() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The screen reader has answered: the copies of the keys it let pass.
    void answer(QObject *target)
    {
        const auto copies = std::exchange(held, {});
        for (const auto &copy : copies) {
            if (!keeps || !keeps(*copy)) {
                QCoreApplication::sendEvent(target, copy.get());
            }
        }
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) {
            return false;
        }
        held.push_back(BridgeCopy(*static_cast<QKeyEvent *>(event)));
        return true;
    }

private:
    std::function<bool(const QKeyEvent &)> keeps;
    std::vector<std::unique_ptr<QKeyEvent>> held;
};

// Sees the key events that reach a widget, as its handlers get them.
class KeyWatch : public QObject
{
public:
    KeyWatch(QObject *widget, std::function<void(const QKeyEvent &)> seen) : widget(widget), seen(std::move(seen))
    {
        widget->installEventFilter(this);
    }
    ~KeyWatch() override { widget->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            seen(*static_cast<QKeyEvent *>(event));
        }
        return false;
    }

private:
    QObject *widget;
    std::function<void(const QKeyEvent &)> seen;
};

} // namespace

class KeyTimingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { SetScreenReader(true); }
    void cleanupTestCase() { SetScreenReader(false); }

    void keysKeepTheirMomentThroughTheBridge();
    void keysOfOneMillisecondEachKeepTheirMoment();
    void keysTheScreenReaderKeepsLendNoMoment_data();
    void keysTheScreenReaderKeepsLendNoMoment();
    void keyTheScreenReaderKeepsLeavesTheClock();
    void keysReachTheirWidgetAsTheyCame_data();
    void keysReachTheirWidgetAsTheyCame();
    void keyWaitingForABoxKeepsItsMoment_data();
    void keyWaitingForABoxKeepsItsMoment();
    void clockHandledLateRunsFromItsKey();
};

namespace {

// A form whose keys come from the keyboard through the window system, past a
// bridge stand-in that hands the start button the copies.
class BridgedForm
{
public:
    explicit BridgedForm(std::function<bool(const QKeyEvent &)> keeps = {})
    {
        fixture.start();
        fixture.window().show();
        fixture.window().BTN_START->setFocus();
        QCoreApplication::processEvents();
        bridge = std::make_unique<BridgeStandIn>(std::move(keeps));
    }

    // A key from the keyboard, stamped with the tick count when it happened;
    // the screen reader answers `answerAfter` ms later.
    void key(QEvent::Type type, const QString &name, DWORD answerAfter)
    {
        arrive(type, name, fixture.ticks);
        fixture.pass(answerAfter);
        if (bridge) {
            bridge->answer(fixture.window().BTN_START);
        }
        QCoreApplication::processEvents();
    }
    // The key reaches the program, stamped at `stamp`; no time passes, and
    // the screen reader has not answered yet.
    void arrive(QEvent::Type type, const QString &name, DWORD stamp)
    {
        const Stroke stroke = StrokeNamed(name);
        QWindowSystemInterface::handleExtendedKeyEvent(fixture.window().windowHandle(), stamp, type, stroke.key,
                                                       stroke.modifiers, stroke.scanCode, 0, 0, stroke.text);
        QWindowSystemInterface::flushWindowSystemEvents();
    }
    void tap(const QString &name, DWORD answerAfter)
    {
        key(QEvent::KeyPress, name, answerAfter);
        key(QEvent::KeyRelease, name, answerAfter);
    }

    // Holds space to green and lets it go: the clock runs from the release.
    void startClock()
    {
        key(QEvent::KeyPress, u"space"_s, 30);
        fixture.fireTimer2();
        startedAt = fixture.ticks;
        key(QEvent::KeyRelease, u"space"_s, 40);
        QVERIFY(fixture.window().Timer1->Enabled());
    }

    FormFixture fixture;
    std::unique_ptr<BridgeStandIn> bridge;
    DWORD startedAt = 0;
};

} // namespace

void KeyTimingTest::keysKeepTheirMomentThroughTheBridge()
{
    BridgedForm form;
    form.startClock();
    form.fixture.pass(1230);
    form.key(QEvent::KeyPress, u"space"_s, 70);
    QVERIFY(!form.fixture.window().Timer1->Enabled());
    // From the release to the press, however late each copy came.
    QCOMPARE(form.fixture.display(), u"00:01:27"_s);
}

void KeyTimingTest::keysOfOneMillisecondEachKeepTheirMoment()
{
    // The release that starts the clock bears the stamp of the press before
    // it, as a release may share the millisecond of the last auto-repeated
    // press: it is a key of its own, and its copy gets its stamp back.
    BridgedForm form;
    form.key(QEvent::KeyPress, u"space"_s, 0);
    form.fixture.fireTimer2();
    form.key(QEvent::KeyRelease, u"space"_s, 40);
    QVERIFY(form.fixture.window().Timer1->Enabled());
    form.fixture.pass(1230);
    form.key(QEvent::KeyPress, u"space"_s, 70);
    QCOMPARE(form.fixture.display(), u"00:01:27"_s);
}

void KeyTimingTest::keysTheScreenReaderKeepsLendNoMoment_data()
{
    // A screen reader's command while the clock runs, its keys 10 ms apart
    // from 1.04 s after the start; it keeps the keys named. The stopping
    // space comes at `stopAt` ms after the start, the command's last key at
    // 1070, and the screen reader answers each key in 10 to 20 ms.
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<DWORD>("stopAt");
    QTest::addColumn<QString>("shown");

    const QStringList altSpace{u"press alt"_s, u"press alt+space"_s, u"release alt+space"_s, u"release alt"_s};
    const QStringList insertSpace{u"press insert"_s, u"press space"_s, u"release space"_s, u"release insert"_s};
    const QStringList insertKeeps{u"insert"_s, u"space"_s};
    QTest::newRow("alt+space, alt passed") << altSpace << QStringList{u"alt+space"_s} << DWORD(1540) << u"00:01:54"_s;
    // Run twice: nothing is left over from the first.
    QTest::newRow("alt+space, alt passed, again")
        << altSpace << QStringList{u"alt+space"_s} << DWORD(1540) << u"00:01:54"_s;
    QTest::newRow("alt+space, the stop 50 ms after")
        << altSpace << QStringList{u"alt+space"_s} << DWORD(1130) << u"00:01:13"_s;
    // Insert is no modifier: its space looks like any other, and the kept
    // one, at 1050, must not lend the stop its moment.
    QTest::newRow("insert+space, all kept") << insertSpace << insertKeeps << DWORD(1540) << u"00:01:54"_s;
    QTest::newRow("insert+space, the stop 50 ms after") << insertSpace << insertKeeps << DWORD(1130) << u"00:01:13"_s;
    QTest::newRow("insert+space, the stop 100 ms after") << insertSpace << insertKeeps << DWORD(1180) << u"00:01:18"_s;
    QTest::newRow("insert+space, the stop 150 ms after") << insertSpace << insertKeeps << DWORD(1230) << u"00:01:23"_s;
}

void KeyTimingTest::keysTheScreenReaderKeepsLendNoMoment()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, kept);
    QFETCH(DWORD, stopAt);
    QFETCH(QString, shown);

    bool commanding = false;
    BridgedForm form([&](const QKeyEvent &key) {
        if (!commanding) {
            return false;
        }
        const QString name = key.key() == Qt::Key_Space ? u"space"_s
                             : key.key() == Qt::Key_Alt ? u"alt"_s
                                                        : u"insert"_s;
        return kept.contains(key.modifiers().testFlag(Qt::AltModifier) && name != u"alt"_s ? u"alt+"_s + name : name);
    });
    form.startClock();
    form.fixture.pass(1000);
    commanding = true;
    for (const QString &step : command) {
        const QStringList words = step.split(u' ');
        form.key(words.at(0) == u"press"_s ? QEvent::KeyPress : QEvent::KeyRelease, words.at(1), 10);
    }
    commanding = false;
    QVERIFY2(form.fixture.window().Timer1->Enabled(), "a key the screen reader kept stopped the clock");
    form.fixture.pass(form.startedAt + stopAt - form.fixture.ticks);
    form.key(QEvent::KeyPress, u"space"_s, 20);
    QVERIFY(!form.fixture.window().Timer1->Enabled());
    QCOMPARE(form.fixture.display(), shown);
}

void KeyTimingTest::keyTheScreenReaderKeepsLeavesTheClock()
{
    // A key the screen reader keeps reaches no widget and moves no clock,
    // also where it comes late, stamped before the clock's last tick.
    bool keeping = false;
    BridgedForm form([&keeping](const QKeyEvent &) { return keeping; });
    form.startClock();
    form.fixture.pass(1000);
    keeping = true;
    const QString shown = form.fixture.display();
    form.arrive(QEvent::KeyPress, u"insert"_s, form.fixture.ticks - 50);
    form.arrive(QEvent::KeyPress, u"space"_s, form.fixture.ticks - 40);
    QCOMPARE(form.fixture.display(), shown);
    form.bridge->answer(form.fixture.window().BTN_START);
    QCoreApplication::processEvents();
    QVERIFY(form.fixture.window().Timer1->Enabled());
    QCOMPARE(form.fixture.display(), shown);
}

void KeyTimingTest::keysReachTheirWidgetAsTheyCame_data()
{
    // With a screen reader there, whether its bridge takes the keys and
    // hands on copies, or no bridge takes them.
    QTest::addColumn<bool>("bridged");

    QTest::newRow("the bridge's copies") << true;
    QTest::newRow("no bridge") << false;
}

void KeyTimingTest::keysReachTheirWidgetAsTheyCame()
{
    // Each key reaches the stopwatch with the modifiers it has without a
    // screen reader (Qt's copy of a modifier's own key differs from the
    // key), and the stop counts from the keys' stamps.
    QFETCH(bool, bridged);

    const auto modifiersSeen = [bridged](bool screenReader) {
        SetScreenReader(screenReader);
        BridgedForm form;
        if (!bridged) {
            form.bridge.reset();
        }
        QList<Qt::KeyboardModifiers> seen;
        const KeyWatch watch(form.fixture.window().BTN_START,
                             [&seen](const QKeyEvent &key) { seen << key.modifiers(); });
        for (const QString &step : {u"press alt"_s, u"press alt+a"_s, u"release alt+a"_s, u"release alt"_s}) {
            const QStringList words = step.split(u' ');
            form.key(words.at(0) == u"press"_s ? QEvent::KeyPress : QEvent::KeyRelease, words.at(1), 10);
        }
        form.startClock();
        form.fixture.pass(1230);
        form.key(QEvent::KeyPress, u"space"_s, 70);
        const bool stopped = !form.fixture.window().Timer1->Enabled();
        return std::tuple{seen, stopped, form.fixture.display()};
    };
    const QList<Qt::KeyboardModifiers> plain = std::get<0>(modifiersSeen(false));
    const auto [seen, stopped, shown] = modifiersSeen(true);
    QCOMPARE(seen.size(), 7);
    QCOMPARE(seen, plain);
    QVERIFY(stopped);
    QCOMPARE(shown, u"00:01:27"_s);
}

void KeyTimingTest::keyWaitingForABoxKeepsItsMoment_data()
{
    // Keys pressed in the box while it is open: the last one closes it.
    QTest::addColumn<int>("keysInTheBox");

    QTest::newRow("one") << 1;
    // More than half a second of a held key repeating.
    QTest::newRow("17") << 17;
    QTest::newRow("100") << 100;
}

void KeyTimingTest::keyWaitingForABoxKeepsItsMoment()
{
    // The stopping key's tick is the one that opens "Time out!!!": the key is
    // handled once the box is closed, seconds and other keys later, and
    // still stops the clock at its own moment.
    QFETCH(int, keysInTheBox);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    fixture.press(Qt::Key_Space);
    fixture.fireTimer2();
    fixture.releaseStamped(fixture.ticks);
    QVERIFY(w.Timer1->Enabled());
    QWidget elsewhere;
    Application->SetMessageBoxObserver([&](const MessageBoxRecord &box) {
        fixture.boxes.append(box);
        for (int pressed = 0; pressed < keysInTheBox; ++pressed) {
            fixture.advance(3000 / keysInTheBox);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s, pressed > 0);
            enter.setTimestamp(fixture.ticks);
            QCoreApplication::sendEvent(&elsewhere, &enter);
        }
    });
    const DWORD stop = fixture.ticks + 99 * 60'000 + 250;
    fixture.advance(99 * 60'000 + 300);
    fixture.pressStamped(stop);
    QCOMPARE(fixture.boxes.size(), 1);
    QCOMPARE(fixture.boxes.at(0).text, u"Time out!!!"_s);
    QVERIFY(!w.Timer1->Enabled());
    QCOMPARE(fixture.display(), u"99:00:25"_s);
}

void KeyTimingTest::clockHandledLateRunsFromItsKey()
{
    // The release that starts the clock is handled 300 ms late; the press
    // that stops it came 100 ms after the release, and is handled after it.
    // The clock is on from the release's moment, so the press counts from
    // its own stamp too.
    FormFixture fixture;
    fixture.start();
    fixture.press(Qt::Key_Space);
    fixture.fireTimer2();
    const DWORD released = fixture.ticks;
    fixture.advance(300);
    fixture.releaseStamped(released);
    QVERIFY(fixture.window().Timer1->Enabled());
    fixture.advance(10);
    fixture.pressStamped(released + 100);
    QVERIFY(!fixture.window().Timer1->Enabled());
    QCOMPARE(fixture.display(), u"00:00:10"_s);
}

QTEST_MAIN(KeyTimingTest)
#include "key_timing_test.moc"
