// SPDX-License-Identifier: GPL-3.0-or-later
// Random sequences of everything a solver can do with the keyboard, the mouse
// and time, checking after every event what the timer promises: no time
// lost or changed, records that agree with the list, a consistent stopwatch
// state, one picture at each lamp place, and no error box. The seed is fixed
// and printed on failure; KX_FUZZ_EVENTS and KX_FUZZ_SEED run it longer or
// elsewhere.
#include "form_fixture.h"
#include "session/time_entries/time_entries.h"

#include <QApplication>
#include <QRegularExpression>

#include <optional>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// What the list and the records must be, kept beside the window from what
// the solver saw before each key press.
struct SessionModel
{
    QStringList entries;
    // Smallest key accepted since the last new session, empty when there is none. It is set and
    // reset together with acceptedSinceNewSession.
    std::optional<int> sessionBest;
    // Smallest key accepted in the whole run. No event clears it, so a new session leaves it
    // standing.
    std::optional<int> personalBest;
    // Guards sessionBest: the accept step dereferences that optional only when this is true, so
    // resetting one without the other would read an empty optional.
    bool acceptedSinceNewSession = false;
};

} // namespace

class ReliabilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with randomEventSequences() by its name and runs it first to fill the
    // rows, so the two must be renamed together.
    void randomEventSequences_data();
    void randomEventSequences();
    void manyAcceptedSolves();
};

void ReliabilityTest::randomEventSequences_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("events");
    // A variable that is set but not a number reads as 0. With 0 events the loop is skipped and
    // the closing check on starts, accepts and POPs fails.
    const int events =
        qEnvironmentVariableIsSet("KX_FUZZ_EVENTS") ? qEnvironmentVariableIntValue("KX_FUZZ_EVENTS") : 6000;
    // A seed from the environment replaces the fixed ones, so a reported failure can be replayed
    // as a single row.
    if (qEnvironmentVariableIsSet("KX_FUZZ_SEED")) {
        QTest::newRow("from environment") << quint32(qEnvironmentVariableIntValue("KX_FUZZ_SEED")) << events;
        return;
    }
    for (const quint32 seed : {1u, 2u, 3u, 20261215u}) {
        QTest::addRow("seed %u", seed) << seed << events;
    }
}

void ReliabilityTest::randomEventSequences()
{
    QFETCH(quint32, seed);
    QFETCH(int, events);

    FormFixture fixture;
    TForm1 &w = fixture.window();
    fixture.start();
    w.Show();
    // Key events go to the focus widget and accepting depends on focus, so the window must be
    // active before the first event.
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Each draw moves the generator on. Adding, removing or reordering one changes all later
    // events for the same seed, and an old failing step number no longer leads to the same state.
    std::mt19937 random(seed);
    // chance(30) is true for the remainders 0 to 29. pick(n) gives 0 to n - 1 and needs n above
    // zero.
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };

    SessionModel model;
    // Minutes take two digits or more, seconds stop at 59, and the last pair may be anything from
    // 00 to 99.
    const QRegularExpression timeText(u"^(\\d{2,}):([0-5]\\d):(\\d{2})$"_s);
    const QRegularExpression report(
        u"^Kronolux Timer  -  Discarded times:  Fastest -\\[(\\d{2,}:\\d{2}:\\d{2})\\]-  Slowest -\\[(\\d{2,}:\\d{2}:\\d{2})\\]-$"_s);
    const QList<TImage *> pictures{w.IM1, w.IM_D1, w.IM_P1, w.IM_E1};
    // Left is listed twice, so it comes up in half of the picks.
    const QList<Qt::MouseButton> buttons{Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    const QList<Qt::Key> otherKeys{Qt::Key_A, Qt::Key_Return, Qt::Key_Shift, Qt::Key_1, Qt::Key_Escape};
    // Mirrors which buttons are down, so that a button is not pressed twice and a release is sent
    // only for one that is held.
    Qt::MouseButtons held;
    // Place of the latest press, shared by all buttons: with two held, a release may use the point
    // where the other one went down.
    QPoint pressedAt;
    QString lastEvent;
    int accepts = 0;
    int pops = 0;
    int starts = 0;

    // Looked up anew for each key event, because an earlier one may have moved the focus. Without
    // a focus widget the keys go to BTN_START.
    const auto keyTarget = [&]() -> QWidget * {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : w.BTN_START;
    };
    const auto sendKey = [&](QEvent::Type type, Qt::Key key, bool autoRepeat, Qt::KeyboardModifiers modifiers) {
        widget_helpers::sendKey(keyTarget(), type, key, modifiers, autoRepeat);
    };

    for (int step = 0; step < events; ++step) {
        // These three are read before the event, since an accepting press changes the display, the
        // caption and the list that the model is updated from.
        const QString before = w.ReadTimeText();
        const bool acceptPending = w.BTN_START->Caption() == u"ACCEPT"_s && w.BTN_START->hasFocus();
        const int listBefore = w.LBOX_ZEIT->Items()->Count();

        // The limits below are cumulative percentages: 22 space down, 18 space up, 6 other keys, 2
        // Z, 2 T, 3 tab, 10 mouse down, 10 mouse up, 15 Timer1, 7 Timer2 and 5 tick jumps.
        // Widening one branch takes its share from the next.
        const int kind = pick(100);
        if (kind < 22) {
            const bool repeat = chance(30);
            lastEvent = u"space down%1"_s.arg(repeat ? u" (repeat)"_s : QString());
            sendKey(QEvent::KeyPress, Qt::Key_Space, repeat, Qt::NoModifier);
            // An auto-repeated press counts as an accept too, as repeat is not looked at here.
            if (acceptPending) {
                // The press accepted the stopped time.
                ++accepts;
                model.entries.append(before);
                const int key = TForm1::TimeKeyOf(before);
                // A smaller key is a faster time. Accepting 00:12:00, 00:10:00 and 00:11:00 sets
                // the best, replaces it, then leaves it at 00:10:00. The flag is tested first so
                // that an empty best is not dereferenced.
                if (!model.acceptedSinceNewSession || key < *model.sessionBest) {
                    model.sessionBest = key;
                }
                model.acceptedSinceNewSession = true;
                if (!model.personalBest || key < *model.personalBest) {
                    model.personalBest = key;
                }
            }
        } else if (kind < 40) {
            lastEvent = u"space up"_s;
            const bool wasRunning = w.Timer1->Enabled();
            sendKey(QEvent::KeyRelease, Qt::Key_Space, false, Qt::NoModifier);
            // Counts only a release that turned Timer1 from off to on; the bool adds 0 or 1.
            starts += !wasRunning && w.Timer1->Enabled();
        } else if (kind < 46) {
            const Qt::Key key = otherKeys.at(pick(otherKeys.size()));
            const bool down = chance(50);
            lastEvent = u"other key %1 %2"_s.arg(key).arg(down ? u"down"_s : u"up"_s);
            sendKey(down ? QEvent::KeyPress : QEvent::KeyRelease, key, false, Qt::NoModifier);
        } else if (kind < 48) {
            lastEvent = u"Z"_s;
            // Taken before the press, while the focus is still where the key will be sent. Only a
            // Z that goes to BTN_START starts a new session in the model, with or without Shift or
            // auto-repeat.
            const bool toStopwatch = keyTarget() == w.BTN_START;
            sendKey(QEvent::KeyPress, Qt::Key_Z, chance(20), chance(30) ? Qt::ShiftModifier : Qt::NoModifier);
            sendKey(QEvent::KeyRelease, Qt::Key_Z, false, Qt::NoModifier);
            if (toStopwatch) {
                model.entries.clear();
                model.sessionBest.reset();
                model.acceptedSinceNewSession = false;
            }
        } else if (kind < 50) {
            lastEvent = u"T"_s;
            sendKey(QEvent::KeyPress, Qt::Key_T, false, Qt::NoModifier);
            sendKey(QEvent::KeyRelease, Qt::Key_T, false, Qt::NoModifier);
        } else if (kind < 53) {
            const bool back = chance(40);
            lastEvent = back ? u"shift+tab"_s : u"tab"_s;
            QTest::keyClick(keyTarget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (kind < 63) {
            // Press somewhere: a picture button or bare background.
            const Qt::MouseButton button = buttons.at(pick(buttons.size()));
            const bool onPicture = chance(80);
            const QPoint at = onPicture ? pictures.at(pick(pictures.size()))->BoundsRect().center() : QPoint(300, 20);
            // If the button is already down nothing is sent and lastEvent keeps its old text, but
            // the checks below still run.
            if (!held.testFlag(button)) {
                lastEvent = u"mouse %1 down at %2,%3"_s.arg(int(button)).arg(at.x()).arg(at.y());
                QTest::mousePress(&w, button, Qt::NoModifier, at);
                held |= button;
                pressedAt = at;
            }
        } else if (kind < 73) {
            if (held) {
                Qt::MouseButton button = Qt::LeftButton;
                // Takes the first held button in the order left, right, middle, whichever was
                // pressed last.
                for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
                    if (held.testFlag(b)) {
                        button = b;
                        break;
                    }
                }
                // About seven in ten releases land where the latest press was; the rest go to one
                // fixed point, so that a press can end away from its picture.
                const QPoint at = chance(70) ? pressedAt : QPoint(600, 150);
                lastEvent = u"mouse %1 up at %2,%3"_s.arg(int(button)).arg(at.x()).arg(at.y());
                QTest::mouseRelease(&w, button, Qt::NoModifier, at);
                held &= ~Qt::MouseButtons(button);
            }
        } else if (kind < 88) {
            lastEvent = u"Timer1 tick"_s;
            fixture.refresh(static_cast<DWORD>(pick(40)));
        } else if (kind < 95) {
            lastEvent = u"Timer2 tick"_s;
            fixture.fireTimer2();
        } else {
            // The tick count jumps: a stall, or across the 32-bit wrap.
            const DWORD jump = chance(20) ? 0xFFFFFFFFu - fixture.ticks + 1 + static_cast<DWORD>(pick(500))
                                          : static_cast<DWORD>(pick(200'000));
            lastEvent = u"tick jump %1"_s.arg(jump);
            fixture.advance(jump);
        }

        const QString where = u"seed %1, step %2, after %3"_s.arg(seed).arg(step).arg(lastEvent);
        const QByteArray context = where.toUtf8();

        // No error box, ever.
        for (const MessageBoxRecord &box : std::as_const(fixture.boxes)) {
            QVERIFY2(!box.error, qPrintable(where + u": "_s + box.text));
            QVERIFY2(box.text.startsWith(u"Time: "_s) || box.text == u"Time out!!!"_s, context.constData());
        }
        // Emptied at each step, so a box is blamed on the event that raised it.
        fixture.boxes.clear();

        // One picture at each lamp place, and at most one pair of hand pads.
        QVERIFY2(w.B_GA->Visible() != w.B_R->Visible(), context.constData());
        QVERIFY2(w.B_GA1->Visible() != w.B_GR->Visible(), context.constData());
        QVERIFY2(!(w.B_HR->Visible() && w.B_HG->Visible()), context.constData());

        // The stopwatch is in one of its states.
        const QString caption = w.BTN_START->Caption();
        const bool lime = w.LB_SIG->Font()->Color() == clLime;
        QVERIFY2(lime || w.LB_SIG->Font()->Color() == clRed, context.constData());
        QVERIFY2(caption == u"START"_s || caption == u"END"_s || caption == u"ACCEPT"_s, context.constData());
        // Of the lamp combinations the checks above let through, only these three are allowed; B_R
        // together with B_GR, for instance, matches none.
        const bool idleLamps = w.B_GA->Visible() && w.B_GA1->Visible() && !w.B_HR->Visible() && !w.B_HG->Visible();
        const bool holdLamps = w.B_R->Visible() && w.B_GA1->Visible() && w.B_HR->Visible() && !w.B_HG->Visible();
        const bool readyLamps = w.B_GA->Visible() && w.B_GR->Visible() && w.B_HG->Visible() && !w.B_HR->Visible();
        QVERIFY2(idleLamps || holdLamps || readyLamps, context.constData());
        // Not lime means red here, as any other colour has already failed.
        if (!lime) {
            // Idle or holding.
            QVERIFY2(caption == u"START"_s && !w.Timer1->Enabled() && w.ClockReadsZero() && !readyLamps,
                     context.constData());
        }
        if (w.Timer1->Enabled()) {
            QVERIFY2(lime && caption != u"ACCEPT"_s && !holdLamps, context.constData());
        }
        if (caption == u"ACCEPT"_s) {
            QVERIFY2(lime && !w.Timer1->Enabled() && !w.ClockReadsZero(), context.constData());
        }

        // The display always reads as a valid time.
        QVERIFY2(timeText.match(w.ReadTimeText()).hasMatch(), qPrintable(where + u": "_s + w.ReadTimeText()));

        // The list: what was accepted, in order, and POP entries.
        const int count = w.LBOX_ZEIT->Items()->Count();
        QStringList times;
        for (int i = 0; i < count; ++i) {
            const QString entry = w.LBOX_ZEIT->Items()->Strings(i);
            QVERIFY2(entry == PopEntry || timeText.match(entry).hasMatch(), qPrintable(where + u": "_s + entry));
            if (entry != PopEntry) {
                times.append(entry);
            }
        }
        // A POP is counted when the list grew in this step and its last entry is PopEntry.
        pops += count > listBefore && w.LBOX_ZEIT->Items()->Strings(count - 1) == PopEntry;
        // Entries are not removed singly, so a shorter list must be an empty one. After a Z the
        // model is already clear, and clearing it again changes nothing.
        if (count < listBefore) {
            // A new session through the Reset picture.
            QCOMPARE(count, 0);
            model.entries.clear();
            model.sessionBest.reset();
            model.acceptedSinceNewSession = false;
        }
        // POP entries were left out of times, so this compares the accepted times and their order,
        // not where the POPs stand between them.
        QVERIFY2(times == model.entries,
                 qPrintable(where + u": "_s + times.join(u',') + u" != "_s + model.entries.join(u',')));

        // The records agree with the list.
        const QString cubes = w.LB_CUBES->Caption();
        // The label counts accepted times without POPs. It may be empty only while there are none.
        if (cubes.isEmpty()) {
            QVERIFY2(times.isEmpty(), context.constData());
        } else {
            QCOMPARE(StrToInt(cubes), times.size());
        }
        if (model.acceptedSinceNewSession) {
            QCOMPARE(TForm1::TimeKeyOf(w.LB_SS->Caption()), *model.sessionBest);
        } else {
            QVERIFY2(w.LB_SS->Caption().isEmpty(), context.constData());
        }
        if (model.personalBest) {
            QCOMPARE(TForm1::TimeKeyOf(w.LB_PS->Caption()), *model.personalBest);
        }

        // The title is one of its three forms.
        const QString title = w.Caption();
        QVERIFY2(title == u"Velantropic Timer"_s || title == u"Kronolux Timer"_s || report.match(title).hasMatch(),
                 qPrintable(where + u": "_s + title));
    }
    // The sequence reached the states that matter.
    qInfo("%d starts, %d accepts, %d POPs", starts, accepts, pops);
    // Guards against a run that passes because nothing happened. A very small KX_FUZZ_EVENTS can
    // fail here.
    QVERIFY(starts > 0 && accepts > 0 && pops > 0);
}

void ReliabilityTest::manyAcceptedSolves()
{
    // A long evening: the list grows, nothing else does, and every record
    // still agrees with it.
    const int solves =
        qEnvironmentVariableIsSet("KX_MANY_SOLVES") ? qEnvironmentVariableIntValue("KX_MANY_SOLVES") : 100'000;
    FormFixture fixture;
    TForm1 &w = fixture.window();
    fixture.start();
    for (int i = 0; i < solves; ++i) {
        // 7919 shares no factor with 50,000, so each run of 50,000 solves meets every value from
        // 10,000 to 59,999 once, in scattered order: 10,000, 17,919, 25,838 and so on. At the
        // default count the largest product, 99,999 * 7919 = 791,892,081, fits in an int.
        fixture.solve(10'000 + static_cast<DWORD>((i * 7919) % 50'000));
    }
    QCOMPARE(w.LBOX_ZEIT->Items()->Count(), solves);
    QCOMPARE(w.LB_CUBES->Caption(), QString::number(solves));
    QCOMPARE(w.LBOX_ZEIT->ItemIndex(), solves - 1);
    // The newest entry is in view, at the bottom of the list.
    if (solves >= 12) {
        // Twelve rows are in view: with 100,000 entries the top one is 99,988 and the bottom one
        // 99,999.
        QCOMPARE(w.LBOX_ZEIT->TopIndex(), solves - 12);
    }
    // The first solve, i = 0, takes exactly 10,000 ms, the shortest in the series, so both records
    // are set at once and must survive all later solves.
    QCOMPARE(w.LB_SS->Caption(), u"00:10:00"_s);
    QCOMPARE(w.LB_PS->Caption(), u"00:10:00"_s);
    if (solves >= 12) {
        QVERIFY(w.Caption().startsWith(u"Kronolux Timer  -  Discarded times:  Fastest -["_s));
    }
    // Stricter than the random run, which lets the "Time: " and "Time out!!!" boxes pass.
    QVERIFY(fixture.boxes.isEmpty());
}

QTEST_MAIN(ReliabilityTest)
#include "reliability_test.moc"
