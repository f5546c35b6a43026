// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time helpers, the timer, the application object and its message
// boxes behave as the program relies on them. Most checks move the clocks by
// hand and let the timers tick on that virtual time; one smoke test of the
// real timer and the few about the real modal box run the event loop for a
// bounded time instead.
#include "platform/controls/application.h"
#include "platform/controls/controls.h"
#include "platform/input/key_moment.h"
#include "platform/input/stamp_clock.h"
#include "platform/input/x11_keyboard.h"
#include "platform/lifecycle/bounded_end.h"
#include "platform/lifecycle/display_loss.h"
#include "platform/lifecycle/x11_display.h"
#include "stopwatch/clock/clock.h"
#include "widget_helpers.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

class PlatformTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    // Run-time helpers.
    void strToInt_data();
    void strToInt();
    void intToStr_data();
    void intToStr();
    void extractFilePath_data();
    void extractFilePath();
    void paramStrNamesExecutableAndArguments();
    void titleIsExecutableName();
    void tickCountComesFromItsSource();
    void calendarSecondsComeFromItsSource();
    void randomSequenceFollowsSeed();
    void x11DisplaySetUp_data();
    void x11DisplaySetUp();

    // Errors.
    void errorTextGetsFullStop_data();
    void errorTextGetsFullStop();
    void dispatchShowsAnyStandardError();

    // The timer.
    void timerFiresOnlyWhileEnabled();
    void timerTicksAtItsPace_data();
    void timerTicksAtItsPace();
    void timersTickInTheOrderTheyFallDue();
    void timerEnabledAgainKeepsRunning();
    void switchingTimerOnStartsFullInterval_data();
    void switchingTimerOnStartsFullInterval();
    void slowHandlerGetsNoBurstOfTicks();
    void pacedTimerCatchesUpBeforeInput_data();
    void pacedTimerCatchesUpBeforeInput();
    void keyStampGivesTheMomentOfTheKey_data();
    void keyStampGivesTheMomentOfTheKey();
    void stampsOffTheTickCountAreNotTaken();
    void keysCountFromTheLatestSwitchOn();
    void realTimerTicksAtDisplayPace();

    // Modal boxes.
    void messageBoxTakesKeysWhileTimersTick_data();
    void messageBoxTakesKeysWhileTimersTick();
    void focusComesBackAfterMessageBox();
    void boxOpensCentredWithRoomForItsTitle_data();
    void boxOpensCentredWithRoomForItsTitle();
    void innerBoxGivesKeysBackToOuterBox();
    void timerTicksUnderItsOwnBox_data();
    void timerTicksUnderItsOwnBox();
    void failingTicksOpenOneErrorBox();

    // The end of the process.
    void endInTimeIsNotCut();
    void stalledEndIsCutWithItsStatus();
    void endStalledOnAFullPipeIsCut();
    void writeToAClosedConnectionEndsNothing();
};

void PlatformTest::cleanup()
{
    Application->SetMessageBoxObserver({});
    ResetTickSource();
    ResetCalendarSource();
}

// ---- run-time helpers ----

void PlatformTest::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << u"0"_s << true << 0;
    QTest::newRow("leading zeros") << u"010507"_s << true << 10507;
    QTest::newRow("negative") << u"-12"_s << true << -12;
    QTest::newRow("max") << u"2147483647"_s << true << 2147483647;
    QTest::newRow("min") << u"-2147483648"_s << true << int(-2147483648LL);
    QTest::newRow("overflow") << u"2147483648"_s << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("letters") << u"PO"_s << false << 0;
    QTest::newRow("trailing junk") << u"12a"_s << false << 0;
}

void PlatformTest::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(StrToInt(text), value);
    } else {
        try {
            StrToInt(text);
            QFAIL("no error raised");
        } catch (const EConvertError &error) {
            QCOMPARE(error.Message, u"'%1' ist kein gültiger Integerwert"_s.arg(text));
        }
    }
}

void PlatformTest::intToStr_data()
{
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0LL << u"0"_s;
    QTest::newRow("no leading zeros") << 7LL << u"7"_s;
    QTest::newRow("negative") << -12LL << u"-12"_s;
    QTest::newRow("beyond 32 bits") << 4294967296LL << u"4294967296"_s;
}

void PlatformTest::intToStr()
{
    QFETCH(qlonglong, value);
    QFETCH(QString, text);
    QCOMPARE(IntToStr(value), text);
}

void PlatformTest::extractFilePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("file in a folder") << u"/opt/kronolux/kronolux"_s << u"/opt/kronolux/"_s;
    QTest::newRow("file at the root") << u"/kronolux"_s << u"/"_s;
    QTest::newRow("bare file name") << u"kronolux"_s << QString();
    QTest::newRow("folder with blanks") << u"/home/a b/ü ñ/dig.TTF"_s << u"/home/a b/ü ñ/"_s;
    QTest::newRow("trailing delimiter") << u"/opt/kronolux/"_s << u"/opt/kronolux/"_s;
}

void PlatformTest::extractFilePath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(ExtractFilePath(path), folder);
}

void PlatformTest::paramStrNamesExecutableAndArguments()
{
    const QString executable = ParamStr(0);
    QVERIFY(QFileInfo(executable).isAbsolute());
    QCOMPARE(QFileInfo(executable).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    QCOMPARE(ExtractFilePath(executable), QCoreApplication::applicationDirPath() + u'/');
    // Past the last argument there is an empty text, not an error.
    QCOMPARE(ParamStr(int(QCoreApplication::arguments().size()) + 5), QString());
    QCOMPARE(ParamStr(-1), QString());
}

void PlatformTest::titleIsExecutableName()
{
    // The executable's name without its folder, every letter after the first
    // in lower case; this test's executable is "platform_test".
    QCOMPARE(QFileInfo(ParamStr(0)).fileName(), u"platform_test"_s);
    QCOMPARE(Application->Title(), u"platform_test"_s);
    // A title the program sets wins.
    Application->SetTitle(u"Kronolux"_s);
    QCOMPARE(Application->Title(), u"Kronolux"_s);
    Application->SetTitle(QString());
    QCOMPARE(Application->Title(), u"platform_test"_s);
}

void PlatformTest::tickCountComesFromItsSource()
{
    DWORD ticks = 0xFFFFFFF0u;
    SetTickSource([&ticks] { return ticks; });
    QCOMPARE(GetTickCount(), 0xFFFFFFF0u);
    ticks += 0x20;
    QCOMPARE(GetTickCount(), 0x10u);

    // The real source counts on.
    ResetTickSource();
    const DWORD first = GetTickCount();
    QCOMPARE(ElapsedSince(first, GetTickCount()) < 1000u, true);
}

void PlatformTest::calendarSecondsComeFromItsSource()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QVERIFY(qAbs(qint64(CalendarSeconds()) - now) <= 5);
    SetCalendarSource([] { return DWORD(1'700'000'000); });
    QCOMPARE(CalendarSeconds(), DWORD(1'700'000'000));
}

void PlatformTest::randomSequenceFollowsSeed()
{
    const auto draws = [](DWORD seed) {
        RandSeed(seed);
        QList<DWORD> values;
        for (int i = 0; i < 200; ++i) {
            values << RandNext();
        }
        return values;
    };
    const QList<DWORD> first = draws(1'700'000'000);
    QCOMPARE(draws(1'700'000'000), first);
    QVERIFY(draws(1'700'000'001) != first);
    for (DWORD value : first) {
        QVERIFY(value <= DWORD(std::numeric_limits<int>::max()));
    }
    // Not one value over and over.
    QVERIFY(first.count(first.first()) < first.size());
}

namespace {

// Sets environment variables for one check and puts them back afterwards.
class EnvironmentPatch
{
public:
    void set(const char *name, const QByteArray &value)
    {
        saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~EnvironmentPatch()
    {
        for (auto it = saved.crbegin(); it != saved.crend(); ++it) {
            if (it->wasSet) {
                qputenv(it->name, it->value);
            } else {
                qunsetenv(it->name);
            }
        }
    }

private:
    struct Saved
    {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> saved;
};

// The arguments of a program run, as main() gets them.
class Arguments
{
public:
    explicit Arguments(const QList<QByteArray> &given)
    {
        strings.append(QByteArrayLiteral("kronolux"));
        strings.append(given);
        for (QByteArray &string : strings) {
            pointers.append(string.data());
        }
        pointers.append(nullptr);
    }
    int argc() const { return int(strings.size()); }
    char **argv() { return pointers.data(); }

private:
    QList<QByteArray> strings;
    QList<char *> pointers;
};

} // namespace

void PlatformTest::x11DisplaySetUp_data()
{
    // What the user set for the switch to draw over the X connection,
    // QT_XCB_NO_MITSHM (null: nothing), the platform asked for in
    // QT_QPA_PLATFORM, XDG_CURRENT_DESKTOP, DISPLAY and the program's
    // arguments; then the switch and the platform the application object
    // is given.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("platformAfter");
    const QList<QByteArray> none;
    const QByteArray unset;
    const QByteArray xcbFirst("xcb;wayland");
    QTest::newRow("no choice made, xcb") << unset << QByteArray("xcb") << unset << QByteArray(":0") << none
                                         << QByteArray("1") << QByteArray("xcb");
    QTest::newRow("shared memory wanted") << QByteArray("0") << QByteArray("xcb") << unset << QByteArray(":0") << none
                                          << QByteArray("0") << QByteArray("xcb");
    QTest::newRow("no platform asked, X display")
        << unset << unset << unset << QByteArray(":0") << none << QByteArray("1") << unset;
    QTest::newRow("xcb among others") << unset << QByteArray("wayland;xcb") << unset << QByteArray(":0") << none
                                      << QByteArray("1") << QByteArray("wayland;xcb");
    QTest::newRow("xcb with an option") << unset << QByteArray("xcb:x=1") << unset << QByteArray(":0") << none
                                        << QByteArray("1") << QByteArray("xcb:x=1");
    QTest::newRow("Wayland asked") << unset << QByteArray("wayland") << unset << QByteArray(":0") << none << unset
                                   << QByteArray("wayland");
    QTest::newRow("offscreen asked") << unset << QByteArray("offscreen") << unset << QByteArray(":0") << none << unset
                                     << QByteArray("offscreen");
    QTest::newRow("Wayland only") << unset << unset << unset << unset << none << unset << unset;
    QTest::newRow("display named by argument")
        << unset << unset << unset << unset << QList<QByteArray>{"-display", ":1"} << QByteArray("1") << unset;
    QTest::newRow("Wayland asked by argument")
        << unset << QByteArray("xcb") << unset << QByteArray(":0") << QList<QByteArray>{"--platform", "wayland"}
        << unset << QByteArray("xcb");
    QTest::newRow("xcb asked by argument")
        << unset << QByteArray("wayland") << unset << unset << QList<QByteArray>{"-platform", "xcb"} << QByteArray("1")
        << QByteArray("wayland");
    QTest::newRow("the last -platform counts")
        << unset << unset << unset << QByteArray(":0") << QList<QByteArray>{"-platform", "xcb", "-platform", "wayland"}
        << unset << unset;
    QTest::newRow("-platform as another option's value")
        << unset << QByteArray("wayland") << unset << QByteArray(":0")
        << QList<QByteArray>{"-qwindowtitle", "-platform", "xcb"} << unset << QByteArray("wayland");
    // GNOME: xcb first where an X display is there and nobody chose.
    QTest::newRow("GNOME with an X display")
        << unset << unset << QByteArray("GNOME") << QByteArray(":0") << none << QByteArray("1") << xcbFirst;
    QTest::newRow("GNOME among the desktops")
        << unset << unset << QByteArray("ubuntu:GNOME") << QByteArray(":0") << none << QByteArray("1") << xcbFirst;
    QTest::newRow("GNOME, display by argument") << unset << unset << QByteArray("gnome") << unset
                                                << QList<QByteArray>{"-display", ":1"} << QByteArray("1") << xcbFirst;
    QTest::newRow("GNOME without X") << unset << unset << QByteArray("GNOME") << unset << none << unset << unset;
    QTest::newRow("GNOME, Wayland asked") << unset << QByteArray("wayland") << QByteArray("GNOME") << QByteArray(":0")
                                          << none << unset << QByteArray("wayland");
    QTest::newRow("GNOME, Wayland asked by argument") << unset << unset << QByteArray("GNOME") << QByteArray(":0")
                                                      << QList<QByteArray>{"-platform", "wayland"} << unset << unset;
    QTest::newRow("KDE with an X display")
        << unset << unset << QByteArray("KDE") << QByteArray(":0") << none << QByteArray("1") << unset;
}

void PlatformTest::x11DisplaySetUp()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, desktop);
    QFETCH(QByteArray, display);
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, platformAfter);
    QByteArray result;
    QByteArray platformResult;
    {
        EnvironmentPatch environment;
        environment.set("QT_XCB_NO_MITSHM", before);
        environment.set("QT_QPA_PLATFORM", platform);
        environment.set("XDG_CURRENT_DESKTOP", desktop);
        environment.set("DISPLAY", display);
        Arguments program(arguments);
        PrepareX11Display(program.argc(), program.argv());
        result = qgetenv("QT_XCB_NO_MITSHM");
        platformResult = qgetenv("QT_QPA_PLATFORM");
        // This test runs on the offscreen platform: what was set for xcb goes again.
        SettleX11Display();
        QCOMPARE(qgetenv("QT_XCB_NO_MITSHM"), before);
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platform);
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    QCOMPARE(result, after);
    QCOMPARE(platformResult, platformAfter);
#else
    QCOMPARE(result, before);
    QCOMPARE(platformResult, platform);
#endif
    // Without an X connection the keyboard set-up asks nothing of anyone.
    QVERIFY(!EnableDetectableAutoRepeat());
}

// ---- errors ----

void PlatformTest::errorTextGetsFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << u"abc"_s << u"abc."_s;
    QTest::newRow("full stop already") << u"abc."_s << u"abc."_s;
    QTest::newRow("sorts before the full stop") << u"abc!"_s << u"abc!"_s;
    QTest::newRow("closing parenthesis") << u"(5)"_s << u"(5)"_s;
    QTest::newRow("digit") << u"Maximum (12"_s << u"Maximum (12."_s;
    QTest::newRow("umlaut") << u"gültig"_s << u"gültig."_s;
    QTest::newRow("empty") << QString() << QString();
}

void PlatformTest::errorTextGetsFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);

    QList<MessageBoxRecord> boxes;
    Application->SetMessageBoxObserver([&boxes](const MessageBoxRecord &box) { boxes.append(box); });
    Application->ShowException(Exception(message));
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().error);
    QCOMPARE(boxes.first().caption, Application->Title());
    QCOMPARE(boxes.first().text, shown);
}

void PlatformTest::dispatchShowsAnyStandardError()
{
    QList<MessageBoxRecord> boxes;
    Application->SetMessageBoxObserver([&boxes](const MessageBoxRecord &box) { boxes.append(box); });
    bool after = false;
    Dispatch([] { throw std::runtime_error("Speicher voll"); });
    Dispatch([&after] { after = true; });
    QVERIFY(after);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().error);
    QCOMPARE(boxes.first().text, u"Speicher voll."_s);
}

// ---- the timer ----

void PlatformTest::timerFiresOnlyWhileEnabled()
{
    TTimer timer(nullptr);
    QCOMPARE(timer.Interval(), 1000u);
    QVERIFY(!timer.Enabled());
    int ticks = 0;
    timer.OnTimer = [&ticks, &timer](TObject *sender) {
        QCOMPARE(sender, &timer);
        ++ticks;
    };

    QVERIFY(!timer.Fire());
    QCOMPARE(ticks, 0);
    timer.SetEnabled(true);
    QVERIFY(timer.Fire());
    QVERIFY(timer.Fire());
    QCOMPARE(ticks, 2);
    timer.SetInterval(1);
    QCOMPARE(timer.Interval(), 1u);
    timer.SetEnabled(false);
    QVERIFY(!timer.Fire());
    QCOMPARE(ticks, 2);

    // Enabled without a handler: the tick comes and does nothing.
    timer.OnTimer = {};
    timer.SetEnabled(true);
    QVERIFY(timer.Fire());
}

void PlatformTest::timerTicksAtItsPace_data()
{
    // A timer switched on at 0 while time passes: the tick count at each of
    // its ticks.
    QTest::addColumn<unsigned>("interval");
    QTest::addColumn<DWORD>("passing");
    QTest::addColumn<QList<DWORD>>("ticks");

    QTest::newRow("1 ms, at the display's pace") << 1u << DWORD(55) << QList<DWORD>{10, 20, 30, 40, 50};
    QTest::newRow("9 ms, at the display's pace") << 9u << DWORD(30) << QList<DWORD>{10, 20, 30};
    QTest::newRow("10 ms") << 10u << DWORD(30) << QList<DWORD>{10, 20, 30};
    QTest::newRow("15 ms") << 15u << DWORD(59) << QList<DWORD>{15, 30, 45};
    QTest::newRow("2000 ms") << 2000u << DWORD(5999) << QList<DWORD>{2000, 4000};
    QTest::newRow("not yet due") << 2000u << DWORD(1999) << QList<DWORD>{};
}

void PlatformTest::timerTicksAtItsPace()
{
    QFETCH(unsigned, interval);
    QFETCH(DWORD, passing);
    QFETCH(QList<DWORD>, ticks);

    DWORD now = 0xFFFFFF00u; // the count wraps on the way
    const DWORD on = now;
    SetTickSource([&now] { return now; });
    TTimer timer(nullptr);
    timer.SetInterval(interval);
    QList<DWORD> seen;
    timer.OnTimer = [&seen, on](TObject *) { seen << GetTickCount() - on; };
    timer.SetEnabled(true);

    PassTime(now, passing);
    QCOMPARE(seen, ticks);
    QCOMPARE(now, on + passing);
}

void PlatformTest::timersTickInTheOrderTheyFallDue()
{
    DWORD now = 1000;
    SetTickSource([&now] { return now; });
    QStringList journal;
    TTimer slow(nullptr);
    TTimer fast(nullptr);
    slow.SetInterval(25);
    fast.SetInterval(1);
    slow.OnTimer = [&journal](TObject *) { journal << u"slow %1"_s.arg(GetTickCount() - 1000); };
    fast.OnTimer = [&journal](TObject *) { journal << u"fast %1"_s.arg(GetTickCount() - 1000); };
    slow.SetEnabled(true);
    fast.SetEnabled(true);

    PassTime(now, 50);
    // At 50 both fall due; the one made first ticks first.
    QCOMPARE(journal, (QStringList{u"fast 10"_s, u"fast 20"_s, u"slow 25"_s, u"fast 30"_s, u"fast 40"_s, u"slow 50"_s,
                                   u"fast 50"_s}));
}

void PlatformTest::timerEnabledAgainKeepsRunning()
{
    DWORD now = 0x1000;
    SetTickSource([&now] { return now; });
    TTimer timer(nullptr);
    QList<DWORD> at;
    timer.SetInterval(100);
    timer.OnTimer = [&at](TObject *) { at << GetTickCount() - 0x1000; };
    timer.SetEnabled(true);
    // Switched on again and again while it runs: were that a restart, the
    // interval would never run out.
    for (int i = 0; i < 25; ++i) {
        PassTime(now, 10);
        timer.SetEnabled(true);
    }
    QVERIFY(at.size() >= 2);
    QCOMPARE(at, (QList<DWORD>{100, 200}));
}

void PlatformTest::switchingTimerOnStartsFullInterval_data()
{
    QTest::addColumn<unsigned>("interval");
    QTest::addColumn<DWORD>("offAndOnAt");
    QTest::addColumn<DWORD>("fullInterval");

    QTest::newRow("200 ms, half-way through") << 200u << DWORD(100) << DWORD(200);
    QTest::newRow("display's pace, 3 ms in") << 1u << DWORD(3) << DWORD(10);
    QTest::newRow("2000 ms, a moment before it runs out") << 2000u << DWORD(1999) << DWORD(2000);
}

void PlatformTest::switchingTimerOnStartsFullInterval()
{
    QFETCH(unsigned, interval);
    QFETCH(DWORD, offAndOnAt);
    QFETCH(DWORD, fullInterval);

    DWORD now = 0x1000;
    SetTickSource([&now] { return now; });
    TTimer timer(nullptr);
    timer.SetInterval(interval);
    QList<DWORD> ticks;
    timer.OnTimer = [&ticks](TObject *) { ticks << GetTickCount() - 0x1000; };
    timer.SetEnabled(true);
    PassTime(now, offAndOnAt);
    QVERIFY(ticks.isEmpty());

    // Off and on again: a whole new interval begins.
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    PassTime(now, fullInterval - 1);
    QVERIFY(ticks.isEmpty());
    PassTime(now, 1);
    QCOMPARE(ticks.size(), 1);
    const DWORD firstTick = ticks.first() - offAndOnAt;
    QVERIFY2(firstTick >= fullInterval, qPrintable(u"first tick after %1 ms"_s.arg(firstTick)));
    QCOMPARE(firstTick, fullInterval);
}

void PlatformTest::slowHandlerGetsNoBurstOfTicks()
{
    DWORD now = 0x1000;
    SetTickSource([&now] { return now; });
    TTimer timer(nullptr);
    timer.SetInterval(1);
    QList<DWORD> at;
    timer.OnTimer = [&at, &now](TObject *) {
        at << now - 0x1000;
        // The first tick's handler keeps the thread for five intervals.
        if (at.size() == 1) {
            now += 50;
        }
    };
    timer.SetEnabled(true);
    PassTime(now, 10);
    QCOMPARE(at.size(), 1);
    const qsizetype afterSlowTick = at.size();

    // At most one tick was pending; the missed ones are not made up for, and
    // the pace goes on from the moment the timer was switched on.
    const DWORD span = 10;
    PassTime(now, span);
    QVERIFY2(at.size() - afterSlowTick <= span + 2, qPrintable(u"%1 ticks in %2 ms"_s.arg(at.size()).arg(span)));
    QCOMPARE(at, (QList<DWORD>{10, 60, 70}));
}

void PlatformTest::pacedTimerCatchesUpBeforeInput_data()
{
    // A timer switched on at 0; the count moves on by `late` with no tick
    // delivered (the thread was busy), then an input event comes; then 10 ms
    // pass. The journal holds the ticks (at their tick count) and the handlers.
    QTest::addColumn<unsigned>("interval");
    QTest::addColumn<QString>("input");
    QTest::addColumn<DWORD>("late");
    QTest::addColumn<QStringList>("journal");

    QTest::newRow("key press") << 1u << u"key down"_s << DWORD(25)
                               << QStringList{u"tick 25"_s, u"key down"_s, u"tick 30"_s};
    QTest::newRow("key release") << 1u << u"key up"_s << DWORD(25)
                                 << QStringList{u"key down"_s, u"tick 25"_s, u"key up"_s, u"tick 30"_s};
    QTest::newRow("mouse press") << 1u << u"mouse down"_s << DWORD(25)
                                 << QStringList{u"tick 25"_s, u"mouse down"_s, u"tick 30"_s};
    QTest::newRow("mouse release") << 1u << u"mouse up"_s << DWORD(25)
                                   << QStringList{u"mouse down"_s, u"tick 25"_s, u"mouse up"_s, u"tick 30"_s};
    QTest::newRow("between two ticks") << 1u << u"key down"_s << DWORD(7)
                                       << QStringList{u"tick 7"_s, u"key down"_s, u"tick 10"_s};
    QTest::newRow("count not moved") << 1u << u"key down"_s << DWORD(0) << QStringList{u"key down"_s, u"tick 10"_s};
    // The clocks catch up with a key whatever widget takes it: here an edit
    // field of Qt's own, with no handler of ours around it.
    QTest::newRow("key press, Qt's edit field")
        << 1u << u"typed"_s << DWORD(25) << QStringList{u"tick 25"_s, u"typed"_s, u"tick 30"_s};
    QTest::newRow("mouse moved, no button")
        << 1u << u"mouse move"_s << DWORD(25) << QStringList{u"tick 25"_s, u"tick 30"_s};
    // The catch-up keeps the 10 ms grid from the switch-on.
    QTest::newRow("9 ms late") << 1u << u"key down"_s << DWORD(9)
                               << QStringList{u"tick 9"_s, u"key down"_s, u"tick 10"_s};
    QTest::newRow("on a grid line") << 1u << u"key down"_s << DWORD(10)
                                    << QStringList{u"tick 10"_s, u"key down"_s, u"tick 20"_s};
    QTest::newRow("just past a grid line")
        << 1u << u"key down"_s << DWORD(11) << QStringList{u"tick 11"_s, u"key down"_s, u"tick 20"_s};
    QTest::newRow("just before a grid line")
        << 1u << u"key down"_s << DWORD(19) << QStringList{u"tick 19"_s, u"key down"_s, u"tick 20"_s};
    // Paced means an interval under 10 ms.
    QTest::newRow("9 ms timer") << 9u << u"key down"_s << DWORD(25)
                                << QStringList{u"tick 25"_s, u"key down"_s, u"tick 30"_s};
    QTest::newRow("10 ms timer") << 10u << u"key down"_s << DWORD(25)
                                 << QStringList{u"key down"_s, u"tick 25"_s, u"tick 30"_s};
    QTest::newRow("slower timer") << 15u << u"key down"_s << DWORD(20)
                                  << QStringList{u"key down"_s, u"tick 20"_s, u"tick 30"_s};
    QTest::newRow("switched off") << 0u << u"key down"_s << DWORD(25) << QStringList{u"key down"_s};
}

void PlatformTest::pacedTimerCatchesUpBeforeInput()
{
    QFETCH(unsigned, interval);
    QFETCH(QString, input);
    QFETCH(DWORD, late);
    QFETCH(QStringList, journal);

    DWORD now = 0x1000;
    SetTickSource([&now] { return now; });
    TForm form;
    auto *button = new TButton(&form);
    button->SetBounds(0, 0, 40, 20);
    TImage *picture = new TImage(&form);
    picture->SetPicture([] {
        QImage image(50, 50, QImage::Format_RGB32);
        image.fill(Qt::gray);
        return image;
    }());
    picture->SetBounds(0, 30, 50, 50);
    auto *field = new QLineEdit(&form);
    field->setGeometry(0, 90, 50, 20);
    form.FinishLayout();
    auto *timer = new TTimer(&form);

    QStringList seen;
    timer->OnTimer = [&seen](TObject *) { seen << u"tick %1"_s.arg(GetTickCount() - 0x1000); };
    button->OnKeyDown = [&seen](TObject *, WORD &, TShiftState) { seen << u"key down"_s; };
    button->OnKeyUp = [&seen](TObject *, WORD &, TShiftState) { seen << u"key up"_s; };
    picture->OnMouseDown = [&seen](TObject *, TMouseButton, TShiftState, int, int) { seen << u"mouse down"_s; };
    picture->OnMouseUp = [&seen](TObject *, TMouseButton, TShiftState, int, int) { seen << u"mouse up"_s; };
    QObject::connect(field, &QLineEdit::textEdited, field, [&seen] { seen << u"typed"_s; });
    timer->SetInterval(interval == 0 ? 1 : interval);
    timer->SetEnabled(true);
    if (interval == 0) {
        timer->SetEnabled(false);
    }

    // Mouse buttons as the window system hands them on: through the
    // application, where the input hook sees them.
    const QPoint onPicture = picture->BoundsRect().center();
    const auto mouse = [&form, onPicture](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, onPicture, form.mapToGlobal(onPicture), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &event);
    };
    // A release needs its press, made before the count moves.
    if (input == u"key up"_s) {
        QTest::keyPress(button, Qt::Key_Space);
    } else if (input == u"mouse up"_s) {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    }
    now += late;
    if (input == u"key down"_s) {
        QTest::keyPress(button, Qt::Key_Space);
    } else if (input == u"key up"_s) {
        QTest::keyRelease(button, Qt::Key_Space);
    } else if (input == u"mouse down"_s) {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    } else if (input == u"mouse up"_s) {
        mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    } else if (input == u"mouse move"_s) {
        QTest::mouseMove(&form, onPicture);
    } else if (input == u"typed"_s) {
        // As the window system hands a key on: through the application.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(field, &press);
    }
    PassTime(now, 10);
    QCOMPARE(seen, journal);
}

void PlatformTest::keyStampGivesTheMomentOfTheKey_data()
{
    // A paced timer switched on at `on` ticks at 10 and 20; the thread is
    // then busy until `handled`, when a key pressed at `stamp` (0: no stamp)
    // is handled. The tick before the key reads the moment of the key, then
    // the count as it is, and takes `tickTakes` ms; the key's handler takes
    // the same moment. A tick for a key stamped before the last tick is
    // followed, after the key, by one for now: nothing shows the earlier time.
    QTest::addColumn<DWORD>("on");
    QTest::addColumn<qint32>("stamp");
    QTest::addColumn<DWORD>("handled");
    QTest::addColumn<DWORD>("tickTakes");
    QTest::addColumn<QStringList>("journal");

    constexpr DWORD early = 0x1000;
    // The count wraps to 0 four ms after the tick at 20.
    constexpr DWORD nearWrap = 0xFFFF'FFE8u;
    QTest::newRow("handled late") << early << 25 << DWORD(32) << DWORD(0)
                                  << QStringList{u"tick 25, then 32"_s, u"key at 25"_s};
    QTest::newRow("before the last tick") << early << 17 << DWORD(32) << DWORD(0)
                                          << QStringList{u"tick 17, then 32"_s, u"key at 17"_s, u"tick 32, then 32"_s};
    QTest::newRow("at the last tick") << early << 20 << DWORD(32) << DWORD(0) << QStringList{u"key at 20"_s};
    QTest::newRow("no stamp") << early << 0 << DWORD(32) << DWORD(0)
                              << QStringList{u"tick 32, then 32"_s, u"key at 32"_s};
    QTest::newRow("ahead of the tick count")
        << early << 40 << DWORD(32) << DWORD(0) << QStringList{u"tick 32, then 32"_s, u"key at 32"_s};
    QTest::newRow("a second old") << early << 25 << DWORD(1'025) << DWORD(0)
                                  << QStringList{u"tick 25, then 1025"_s, u"key at 25"_s};
    // The handler's moment is the one the tick took, however long the tick.
    QTest::newRow("a second old, slow tick")
        << early << 25 << DWORD(1'025) << DWORD(3) << QStringList{u"tick 25, then 1028"_s, u"key at 25"_s};
    QTest::newRow("over a second old") << early << 25 << DWORD(1'026) << DWORD(0)
                                       << QStringList{u"tick 1026, then 1026"_s, u"key at 1026"_s};
    QTest::newRow("before the timer was switched on")
        << early << -5 << DWORD(32) << DWORD(0) << QStringList{u"tick 32, then 32"_s, u"key at 32"_s};
    QTest::newRow("across the wrap") << nearWrap << 25 << DWORD(32) << DWORD(0)
                                     << QStringList{u"tick 25, then 32"_s, u"key at 25"_s};
    QTest::newRow("stamped before the wrap, handled after")
        << nearWrap << 22 << DWORD(32) << DWORD(0) << QStringList{u"tick 22, then 32"_s, u"key at 22"_s};
    QTest::newRow("a second old across the wrap")
        << nearWrap << 23 << DWORD(1'023) << DWORD(0) << QStringList{u"tick 23, then 1023"_s, u"key at 23"_s};
    QTest::newRow("ahead across the wrap")
        << nearWrap << 40 << DWORD(22) << DWORD(0) << QStringList{u"tick 22, then 22"_s, u"key at 22"_s};
    QTest::newRow("before the switch-on across the wrap")
        << DWORD(0xFFFF'FFF0u) << -20 << DWORD(32) << DWORD(0) << QStringList{u"tick 32, then 32"_s, u"key at 32"_s};
}

void PlatformTest::keyStampGivesTheMomentOfTheKey()
{
    QFETCH(DWORD, on);
    QFETCH(qint32, stamp);
    QFETCH(DWORD, handled);
    QFETCH(DWORD, tickTakes);
    QFETCH(QStringList, journal);

    DWORD now = on;
    SetTickSource([&now] { return now; });
    TForm form;
    auto *button = new TButton(&form);
    auto *timer = new TTimer(&form);
    const auto since = [on](DWORD ticks) { return QString::number(static_cast<qint32>(ticks - on)); };
    QStringList seen;
    bool slow = false;
    timer->OnTimer = [&](TObject *) {
        const DWORD first = GetTickCount();
        now += slow ? tickTakes : 0;
        seen << u"tick %1, then %2"_s.arg(since(first), since(GetTickCount()));
    };
    button->OnKeyDown = [&seen, &since](TObject *, WORD &, TShiftState) {
        seen << u"key at %1"_s.arg(since(InputTickCount()));
    };
    timer->SetInterval(1);
    timer->SetEnabled(true);
    PassTime(now, 20);
    seen.clear();

    now = on + handled;
    slow = true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
    press.setTimestamp(stamp == 0 ? 0 : on + static_cast<DWORD>(stamp));
    QCoreApplication::sendEvent(button, &press);
    QCOMPARE(seen, journal);
    // Outside a key's handling the moment is now.
    QCOMPARE(InputTickCount(), now);
}

void PlatformTest::stampsOffTheTickCountAreNotTaken()
{
    // The real tick count on a platform whose stamps are on no known clock
    // (offscreen): a key stamped 50 ms ago on the tick count's clock counts
    // when it is handled all the same.
    QVERIFY(!TickSourceReplaced());
    TForm form;
    auto *button = new TButton(&form);
    DWORD moment = 0;
    button->OnKeyDown = [&moment](TObject *, WORD &, TShiftState) { moment = InputTickCount(); };
    const DWORD stamp = GetTickCount() - 50;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
    press.setTimestamp(stamp);
    QCoreApplication::sendEvent(button, &press);
    QVERIFY2(moment - stamp >= 50, qPrintable(u"the key counted from %1 ms after its stamp"_s.arg(moment - stamp)));
    QVERIFY(!StampOnTickCount(stamp));
}

void PlatformTest::keysCountFromTheLatestSwitchOn()
{
    // Two paced timers, switched on at 0 and 500: a key stamped at 300,
    // before the second was on, counts when it is handled.
    DWORD now = 0x1000;
    SetTickSource([&now] { return now; });
    TForm form;
    auto *button = new TButton(&form);
    auto *first = new TTimer(&form);
    auto *second = new TTimer(&form);
    DWORD moment = 0;
    button->OnKeyDown = [&moment](TObject *, WORD &, TShiftState) { moment = InputTickCount(); };
    first->SetInterval(1);
    second->SetInterval(1);
    first->SetEnabled(true);
    now += 500;
    second->SetEnabled(true);
    now += 100;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
    press.setTimestamp(0x1000 + 300);
    QCoreApplication::sendEvent(button, &press);
    QCOMPARE(moment - 0x1000, DWORD(600));
    // With the second switched off, the first bounds it: the stamp counts.
    second->SetEnabled(false);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
    again.setTimestamp(0x1000 + 350);
    QCoreApplication::sendEvent(button, &again);
    QCOMPARE(moment - 0x1000, DWORD(350));
}

void PlatformTest::realTimerTicksAtDisplayPace()
{
    // The real clock: a timer asked for 1 ms ticks ticks on its own, at most
    // once in every 10 ms since it was switched on (a late tick may be
    // followed closely by the next, never by a burst), by the tick count.
    TTimer timer(nullptr);
    timer.SetInterval(1);
    QList<DWORD> at;
    timer.OnTimer = [&at](TObject *) { at << GetTickCount(); };
    const DWORD on = GetTickCount();
    timer.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 5, 20000);
    timer.SetEnabled(false);
    for (qsizetype k = 1; k <= at.size(); ++k) {
        const DWORD since = at.at(k - 1) - on;
        QVERIFY2(since >= 10 * k, qPrintable(u"tick %1 came %2 ms after switching on"_s.arg(k).arg(since)));
    }
}

// ---- modal boxes ----

namespace {

// What the test saw of a modal box while it was open.
struct OpenBox
{
    bool seen = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool focusOnOk = false;
    int openBoxes = 0;
    int ticksWhileOpen = 0;
    bool stayedOpen = false;
    QRect geometry;
};

// Watches for the modal box from inside its event loop; once the box has
// the keyboard focus and the ticker has ticked as often as asked while it is
// open (or after a bounded number of looks), closes it as the user would.
void closeBoxWhenReady(QObject *context, const std::function<void(QMessageBox *)> &close, OpenBox &open,
                       const int &ticks, int ticksToWait)
{
    auto *watcher = new QTimer(context);
    watcher->setInterval(10);
    auto looks = std::make_shared<int>(0);
    auto ticksAtOpen = std::make_shared<int>(-1);
    QObject::connect(watcher, &QTimer::timeout, context, [=, &open, &ticks] {
        const bool givingUp = ++*looks > 1000;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (givingUp) {
                watcher->deleteLater();
                watcher->stop();
            }
            return;
        }
        if (*ticksAtOpen < 0) {
            *ticksAtOpen = ticks;
        }
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        const bool focusOnOk = ok && QApplication::focusWidget() == ok;
        if (!(focusOnOk && ticks >= *ticksAtOpen + ticksToWait) && !givingUp) {
            return;
        }
        watcher->stop();
        watcher->deleteLater();
        open.seen = true;
        open.caption = box->windowTitle();
        open.text = box->text();
        open.icon = box->icon();
        open.focusOnOk = focusOnOk;
        open.openBoxes = Application->OpenBoxes();
        open.ticksWhileOpen = ticks - *ticksAtOpen;
        open.geometry = box->geometry();
        close(box);
        if (box->isVisible()) {
            open.stayedOpen = true;
            box->done(QMessageBox::Ok);
        }
    });
    watcher->start();
}

} // namespace

void PlatformTest::messageBoxTakesKeysWhileTimersTick_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("closeWith");
    QTest::newRow("message, Return") << false << u"return"_s;
    QTest::newRow("message, Space") << false << u"space"_s;
    QTest::newRow("message, OK button") << false << u"ok"_s;
    QTest::newRow("error, Return") << true << u"return"_s;
    QTest::newRow("error, Space") << true << u"space"_s;
}

void PlatformTest::messageBoxTakesKeysWhileTimersTick()
{
    QFETCH(bool, error);
    QFETCH(QString, closeWith);

    TTimer ticker(nullptr);
    int ticks = 0;
    ticker.SetInterval(5);
    ticker.OnTimer = [&ticks](TObject *) { ++ticks; };
    ticker.SetEnabled(true);

    OpenBox open;
    closeBoxWhenReady(
        this,
        [closeWith](QMessageBox *box) {
            if (closeWith == u"ok"_s) {
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            } else {
                // To whatever has the focus in the box's window, as a keyboard would.
                QTest::keyClick(box->windowHandle(), closeWith == u"space"_s ? Qt::Key_Space : Qt::Key_Return);
            }
        },
        open, ticks, 3);

    if (error) {
        Dispatch([] { StrToInt(u"x"_s); });
    } else {
        ShowMessage(u"Time: 00:12:34"_s);
    }

    QVERIFY(open.seen);
    QCOMPARE(open.caption, Application->Title());
    QCOMPARE(open.text, error ? u"'x' ist kein gültiger Integerwert."_s : u"Time: 00:12:34"_s);
    QCOMPARE(open.icon, error ? QMessageBox::Critical : QMessageBox::NoIcon);
    QCOMPARE(open.openBoxes, 1);
    QVERIFY(open.focusOnOk);
    QVERIFY2(open.ticksWhileOpen >= 3, qPrintable(QString::number(open.ticksWhileOpen)));
    QVERIFY(!open.stayedOpen);
    QCOMPARE(Application->OpenBoxes(), 0);
}

void PlatformTest::focusComesBackAfterMessageBox()
{
    TForm form;
    auto *first = new TButton(&form);
    first->SetBounds(0, 0, 40, 20);
    auto *keys = new TButton(&form);
    keys->SetBounds(0, 30, 40, 20);
    form.FinishLayout();
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    keys->SetFocus();
    QCOMPARE(QApplication::focusWidget(), keys);

    // As the time query does: a box from a key handler of the focused button.
    int ticks = 0;
    OpenBox open;
    closeBoxWhenReady(
        this, [](QMessageBox *box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); }, open, ticks, 0);
    keys->OnKeyDown = [](TObject *, WORD &, TShiftState) { ShowMessage(u"Time: 00:00:00"_s); };
    QTest::keyPress(form.windowHandle(), Qt::Key_T);
    QVERIFY(open.seen);
    QVERIFY(!open.stayedOpen);
    QTRY_VERIFY(form.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), keys);
}

void PlatformTest::boxOpensCentredWithRoomForItsTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("time query") << u"Kronolux"_s << false << u"Time: 00:00:00"_s;
    QTest::newRow("time out") << u"Kronolux"_s << false << u"Time out!!!"_s;
    QTest::newRow("error") << u"Kronolux"_s << true << u"'x' ist kein gültiger Integerwert"_s;
    QTest::newRow("long name") << u"Kronolux-nightly-with-a-long-name"_s << false << u"Time: 01:02:03"_s;
}

void PlatformTest::boxOpensCentredWithRoomForItsTitle()
{
    QFETCH(QString, title);
    QFETCH(bool, error);
    QFETCH(QString, text);
    TForm form;
    auto *keys = new TButton(&form);
    keys->SetBounds(0, 0, 40, 20);
    form.FinishLayout();
    form.setFixedSize(782, 289);
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Away from the screen's centre, where a box without its window would open.
    form.move(30, 40);
    Application->SetTitle(title);
    const auto restoreTitle = qScopeGuard([] { Application->SetTitle({}); });

    int ticks = 0;
    OpenBox open;
    closeBoxWhenReady(
        this, [](QMessageBox *box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); }, open, ticks, 0);
    if (error) {
        Dispatch([&text] { throw EConvertError(text); });
    } else {
        ShowMessage(text);
    }
    QVERIFY(open.seen);
    QCOMPARE(open.caption, title);
    const QPoint offset = open.geometry.center() - form.geometry().center();
    QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
             qPrintable(u"the box's centre lies %1, %2 from the window's"_s.arg(offset.x()).arg(offset.y())));
    // A frame's title face is larger and bold; three boxes of 30 pixels on
    // each side leave the centred title whole.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(title) + 2 * 3 * 30;
    QVERIFY2(open.geometry.width() >= needed,
             qPrintable(u"the box is %1 pixels wide, its title needs %2"_s.arg(open.geometry.width()).arg(needed)));
}

void PlatformTest::innerBoxGivesKeysBackToOuterBox()
{
    // A box that opens while another is open, as a timer's message may under
    // the time query's box. Each box, once it has the keys, is closed with
    // Return; the inner one is opened from the outer one's event loop.
    QStringList journal;
    bool innerOpened = false;
    int looks = 0;
    QTimer watcher;
    watcher.setInterval(10);
    connect(&watcher, &QTimer::timeout, this, [&] {
        const bool givingUp = ++looks > 1000;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        const bool hasKeys = QApplication::focusWidget() == box->button(QMessageBox::Ok);
        if (!hasKeys && !givingUp) {
            return;
        }
        looks = 0;
        journal << box->text() + (hasKeys ? u" has the keys"_s : u" never got the keys"_s);
        if (box->text() == u"outer"_s && !innerOpened) {
            innerOpened = true;
            QTimer::singleShot(0, this, [] { ShowMessage(u"inner"_s); });
            return;
        }
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        if (box->isVisible()) {
            journal << box->text() + u" stayed open"_s;
            box->done(QMessageBox::Ok);
        }
    });
    watcher.start();
    ShowMessage(u"outer"_s);
    watcher.stop();
    QCOMPARE(journal, (QStringList{u"outer has the keys"_s, u"inner has the keys"_s, u"outer has the keys"_s}));
}

void PlatformTest::timerTicksUnderItsOwnBox_data()
{
    // A timer switched on at 0 whose first tick opens a real modal box;
    // under the box 450 ms pass, then the box is closed.
    QTest::addColumn<unsigned>("interval");
    QTest::addColumn<QList<DWORD>>("ticks");

    QTest::newRow("paced") << 1u << QList<DWORD>{10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
                                                 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240,
                                                 250, 260, 270, 280, 290, 300, 310, 320, 330, 340, 350, 360,
                                                 370, 380, 390, 400, 410, 420, 430, 440, 450, 460};
    QTest::newRow("200 ms") << 200u << QList<DWORD>{200, 400, 600};
}

void PlatformTest::timerTicksUnderItsOwnBox()
{
    QFETCH(unsigned, interval);
    QFETCH(QList<DWORD>, ticks);

    constexpr DWORD on = 0x1000;
    DWORD now = on;
    SetTickSource([&now] { return now; });
    TTimer timer(nullptr);
    timer.SetInterval(interval);
    QList<DWORD> seen;
    timer.OnTimer = [&seen](TObject *) {
        seen << GetTickCount() - on;
        if (seen.size() == 1) {
            ShowMessage(u"Time out!!!"_s);
        }
    };
    timer.SetEnabled(true);
    widget_helpers::UnderTheBox under([&now] { PassTime(now, 450); });

    PassTime(now, interval < TTimer::ShortestInterval ? TTimer::ShortestInterval : interval);
    QVERIFY(under.ran);
    QCOMPARE(under.mostOpen, 1);
    QCOMPARE(seen, ticks);
    QCOMPARE(Application->OpenBoxes(), 0);
}

void PlatformTest::failingTicksOpenOneErrorBox()
{
    // A timer's handler fails at every tick: the first failure opens the
    // error box, those under it open none.
    DWORD now = 0x1000;
    SetTickSource([&now] { return now; });
    TTimer timer(nullptr);
    timer.SetInterval(1);
    QList<DWORD> ticks;
    timer.OnTimer = [&ticks](TObject *) {
        ticks << GetTickCount() - 0x1000;
        StrToInt(u"x"_s);
    };
    timer.SetEnabled(true);
    widget_helpers::UnderTheBox under([&now] { PassTime(now, 50); });

    PassTime(now, 10);
    QVERIFY(under.ran);
    QCOMPARE(ticks, (QList<DWORD>{10, 20, 30, 40, 50, 60}));
    QCOMPARE(under.mostOpen, 1);
    QCOMPARE(Application->OpenBoxes(), 0);

    // Once it is closed, the next failure shows a box again.
    QList<MessageBoxRecord> boxes;
    Application->SetMessageBoxObserver([&boxes](const MessageBoxRecord &box) { boxes.append(box); });
    PassTime(now, 10);
    QCOMPARE(boxes.size(), 1);
}

// ---- the end of the process ----

void PlatformTest::endInTimeIsNotCut()
{
    // The watch goes with its object, long before its limit, and the test
    // process goes on; one never begun goes as quietly.
    {
        BoundedEnd end(std::chrono::hours(1));
        end.Begin(3);
        end.Begin(4);
    }
    {
        const BoundedEnd unwatched(std::chrono::milliseconds(0));
    }
    QVERIFY(true);
}

void PlatformTest::stalledEndIsCutWithItsStatus()
{
#if defined(Q_OS_UNIX)
    // A child process begins its end and then stalls for good, as Qt's
    // teardown did: the watch ends it with the status it was ending with.
    std::fflush(nullptr);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Should the watch fail, the alarm ends the child by a signal.
        alarm(60);
        BoundedEnd end(std::chrono::milliseconds(20));
        end.Begin(7);
        for (;;) {
            pause();
        }
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the stalled end was not cut short");
    QCOMPARE(WEXITSTATUS(status), 7);
#else
    QSKIP("needs a child process made by fork()");
#endif
}

void PlatformTest::endStalledOnAFullPipeIsCut()
{
#if defined(Q_OS_UNIX)
    // The end stalls in a write to the standard error, a pipe that is full
    // and that nobody reads, as a log can be: the watch cuts it all the same.
    int ends[2];
    QCOMPARE(pipe(ends), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Should the watch fail, the alarm ends the child by a signal.
        alarm(20);
        dup2(ends[1], STDERR_FILENO);
        close(ends[0]);
        close(ends[1]);
        BoundedEnd end(std::chrono::milliseconds(20));
        end.Begin(7);
        const std::string line(1000, 'x');
        for (;;) {
            std::fputs(line.c_str(), stderr);
        }
    }
    close(ends[1]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    close(ends[0]);
    QVERIFY2(WIFEXITED(status), "the end stalled on a full pipe was not cut short");
    QCOMPARE(WEXITSTATUS(status), 7);
#else
    QSKIP("needs a child process made by fork()");
#endif
}

void PlatformTest::writeToAClosedConnectionEndsNothing()
{
#if defined(Q_OS_UNIX)
    // Set up for a lost display, the program writes to a connection whose
    // other end has gone (the display server's): the write fails, and the
    // process lives on to end its own way.
    std::fflush(nullptr);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        alarm(20);
        std::signal(SIGPIPE, SIG_DFL);
        EndPlainlyWhenDisplayIsLost();
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
            _exit(2);
        }
        close(ends[1]);
        const char byte = 'x';
        const bool failed = write(ends[0], &byte, 1) < 0 && errno == EPIPE;
        _exit(failed ? 0 : 3);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), qPrintable(u"ended by signal %1"_s.arg(WTERMSIG(status))));
    QCOMPARE(WEXITSTATUS(status), 0);
#else
    QSKIP("needs a child process made by fork()");
#endif
}

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
