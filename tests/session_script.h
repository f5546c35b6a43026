// SPDX-License-Identifier: GPL-3.0-or-later
// A short script language for the widget tests of the stopwatch and the
// session, so that a table row reads like what the solver did, and views of
// what the window shows after it.
//
//   A12340   a full solve of 12340 ms, accepted (00:12:34)
//   S12340   a solve of 12340 ms stopped but not yet accepted
//   H        the space bar pressed and held
//   K        a key-down the keyboard repeats while the space bar is held
//   X        a repeat as X11 sends it without detectable auto-repeat: a
//            release and a press of the space bar, both marked repeated
//   G        Timer2 fires: the hold turns green
//   U        the space bar released
//   C1234    the tick count moves on 1234 ms and Timer1 ticks
//   P        a click on the Pop picture
//   D        a click on the Discard picture
//   R        a click on the Reset picture (new session, new scramble)
//   Z        the key Z pressed and released (new session, same scramble)
//   T        the key T pressed and released (time query)
//   +A -A    a letter key alone pressed / released (A is a key the
//            stopwatch does not use; +Z is the new session's key-down)
//   A5000*3  any step followed by *n runs n times
//
// So "H G U C1234" leaves the clock running and "S1234 H U" accepts the
// stopped time. The calendar moves on a second before every step, so every
// new scramble differs from the one before it.
#pragma once

#include "form_fixture.h"

#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace session_script {

inline void runStep(FormFixture &fixture, const QString &step)
{
    TForm1 &w = fixture.window();
    fixture.calendar += 1;
    const QChar kind = step.at(0);
    if (kind == u'A') {
        fixture.solve(step.mid(1).toUInt());
    } else if (kind == u'S') {
        fixture.press(Qt::Key_Space);
        fixture.fireTimer2();
        fixture.release(Qt::Key_Space);
        fixture.refresh(step.mid(1).toUInt());
        fixture.press(Qt::Key_Space);
        fixture.release(Qt::Key_Space);
    } else if (kind == u'H') {
        fixture.press(Qt::Key_Space);
    } else if (kind == u'K') {
        fixture.press(Qt::Key_Space, true);
    } else if (kind == u'X') {
        fixture.release(Qt::Key_Space, Qt::NoModifier, true);
        fixture.press(Qt::Key_Space, true);
    } else if ((kind == u'+' || kind == u'-') && step.size() == 2 && step.at(1) >= u'A' && step.at(1) <= u'Z') {
        const auto key = Qt::Key(Qt::Key_A + (step.at(1).unicode() - u'A'));
        if (kind == u'+') {
            fixture.press(key);
        } else {
            fixture.release(key);
        }
    } else if (kind == u'G') {
        fixture.fireTimer2();
    } else if (kind == u'U') {
        fixture.release(Qt::Key_Space);
    } else if (kind == u'C') {
        fixture.refresh(step.mid(1).toUInt());
    } else if (kind == u'P') {
        fixture.click(w.IM_P1);
    } else if (kind == u'D') {
        fixture.click(w.IM_D1);
    } else if (kind == u'R') {
        fixture.click(w.IM1);
    } else if (kind == u'Z') {
        fixture.press(Qt::Key_Z);
        fixture.release(Qt::Key_Z);
    } else if (kind == u'T') {
        fixture.press(Qt::Key_T);
        fixture.release(Qt::Key_T);
    } else {
        qFatal("unknown script step %s", qPrintable(step));
    }
}

// Runs one word of a script, with its repeat count.
inline void runWord(FormFixture &fixture, const QString &word)
{
    const qsizetype star = word.indexOf(u'*');
    const int times = star < 0 ? 1 : word.mid(star + 1).toInt();
    for (int i = 0; i < times; ++i) {
        runStep(fixture, word.left(star < 0 ? word.size() : star));
    }
}

inline void run(FormFixture &fixture, const QString &script)
{
    const QStringList words = script.split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        runWord(fixture, word);
    }
}

// Scripts that lead from a fresh window to each named state of the stopwatch.
inline QString scriptTo(const QString &state)
{
    static const QList<std::pair<QString, QString>> scripts{
        {QStringLiteral("idle"), QString()},
        {QStringLiteral("holding"), QStringLiteral("H")},
        {QStringLiteral("ready"), QStringLiteral("H G")},
        {QStringLiteral("running at zero"), QStringLiteral("H G U")},
        {QStringLiteral("running"), QStringLiteral("H G U C1234")},
        {QStringLiteral("stopped, press held"), QStringLiteral("H G U C1234 H")},
        {QStringLiteral("stopped"), QStringLiteral("S1234")},
    };
    for (const auto &[name, script] : scripts) {
        if (name == state) {
            return script;
        }
    }
    qFatal("no script to the state %s", qPrintable(state));
}

// The lamps a lamp set shows, as lampsShown writes them; any other text
// stands for itself.
inline QString lampSet(const QString &name)
{
    if (name == QStringLiteral("idle")) {
        return QStringLiteral("B_R- B_GA+ B_GR- B_GA1+ B_HR- B_HG-");
    }
    if (name == QStringLiteral("hold")) {
        return QStringLiteral("B_R+ B_GA- B_GR- B_GA1+ B_HR+ B_HG-");
    }
    if (name == QStringLiteral("ready")) {
        return QStringLiteral("B_R- B_GA+ B_GR+ B_GA1- B_HR- B_HG+");
    }
    return name;
}

// The six lamp pictures, + for shown and - for hidden:
//   B_R- B_GA+ B_GR- B_GA1+ B_HR- B_HG-
inline QString lampsShown(TForm1 &w)
{
    const auto mark = [](const TImage *image) { return image->Visible() ? u'+' : u'-'; };
    return QStringLiteral("B_R") + mark(w.B_R) + QStringLiteral(" B_GA") + mark(w.B_GA) + QStringLiteral(" B_GR") +
           mark(w.B_GR) + QStringLiteral(" B_GA1") + mark(w.B_GA1) + QStringLiteral(" B_HR") + mark(w.B_HR) +
           QStringLiteral(" B_HG") + mark(w.B_HG);
}

// LB_SIG's colour: "red", "lime", or the number of any other.
inline QString signalColour(TForm1 &w)
{
    const TColor colour = w.LB_SIG->Font()->Color();
    return colour == clRed    ? QStringLiteral("red")
           : colour == clLime ? QStringLiteral("lime")
                              : QString::number(colour);
}

// The entries of the session list, oldest first.
inline QStringList entries(TForm1 &w)
{
    QStringList list;
    for (int i = 0; i < w.LBOX_ZEIT->Items()->Count(); ++i) {
        list.append(w.LBOX_ZEIT->Items()->Strings(i));
    }
    return list;
}

// The window title, with a report of the last twelve shortened to
// "fastest X slowest Y".
inline QString title(TForm1 &w)
{
    static const QRegularExpression report(
        QStringLiteral("^Kronolux Timer  -  Discarded times:  Fastest -\\[(.*)\\]-  Slowest -\\[(.*)\\]-$"));
    const QString caption = w.Caption();
    const QRegularExpressionMatch match = report.match(caption);
    if (match.hasMatch()) {
        return QStringLiteral("fastest ") + match.captured(1) + QStringLiteral(" slowest ") + match.captured(2);
    }
    return caption;
}

// Everything the session keeps in the window, in one line:
//   [00:12:34, POP] ss=00:12:34 ps=00:12:34 cubes=1 sel=0 title=Kronolux Timer
inline QString state(TForm1 &w)
{
    return u'[' + entries(w).join(QStringLiteral(", ")) + QStringLiteral("] ss=") + w.LB_SS->Caption() +
           QStringLiteral(" ps=") + w.LB_PS->Caption() + QStringLiteral(" cubes=") + w.LB_CUBES->Caption() +
           QStringLiteral(" sel=") + QString::number(w.LBOX_ZEIT->ItemIndex()) + QStringLiteral(" title=") + title(w);
}

// The texts of the error boxes shown so far; the program's own code never
// means to show one.
inline QStringList errorBoxes(const FormFixture &fixture)
{
    QStringList texts;
    for (const MessageBoxRecord &box : fixture.boxes) {
        if (box.error) {
            texts.append(box.text);
        }
    }
    return texts;
}

} // namespace session_script
