// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the window: the painted clock, start signal,
// records, scramble, report and picture buttons as named parts, the windowed
// controls named for what they do, and the list read in spoken times.
// Decoration (headings' shadows, yellow strips, the dial, the logos) stays
// out; each heading is said with the value it stands over.
#include "ui/Unit1.h"

#include "session/time_entries/time_entries.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// "R U2 F'" read as a solver says it: "R, U2, F prime".
QString SpokenScramble(const QString &scramble)
{
    // Skipping empty parts keeps a double or trailing space from adding an empty turn between
    // commas. An empty scramble gives an empty string.
    QStringList turns = scramble.split(u' ', Qt::SkipEmptyParts);
    for (QString &turn : turns) {
        turn.replace(u"'"_s, u" prime"_s);
    }
    return turns.join(u", "_s);
}

// Keeps a heading from being read with nothing after its colon. For times it tests the result of
// SpokenTime, not the label's own text.
QString OrNone(const QString &value)
{
    return value.isEmpty() ? u"none"_s : value;
}

} // namespace

// Works the state out from the controls, with no variable of its own, so the order of the tests
// sets which one wins. The running clock comes first, and a lime signal counts as ready even while
// Timer2 is enabled. Code that changes the "ACCEPT" caption or the lime colour has to be kept in
// step with this.
QString TForm1::StartSignalState() const
{
    if (Timer1->Enabled()) {
        return u"running"_s;
    }
    if (BTN_START->Caption() == u"ACCEPT"_s) {
        return u"stopped"_s;
    }
    if (LB_SIG->Font()->Color() == clLime) {
        return u"ready"_s;
    }
    return Timer2->Enabled() ? u"holding"_s : u"idle"_s;
}

QString TForm1::SpokenReport() const
{
    // Has to match the wording of the report in the window's caption. From "Fastest -[a]- Slowest
    // -[b]-" it captures a and b; text before or after is allowed, and at least one space must
    // separate the halves.
    static const QRegularExpression report(uR"(Fastest -\[(.*)\]-\s+Slowest -\[(.*)\]-)"_s);
    const QRegularExpressionMatch match = report.match(Caption());
    if (!match.hasMatch()) {
        return u"reported from the twelfth entry"_s;
    }
    return u"fastest "_s + SpokenTime(match.captured(1)) + u", slowest "_s + SpokenTime(match.captured(2));
}

void TForm1::DescribeForScreenReaders()
{
    BTN_START->setAccessibleName(u"Stopwatch"_s);
    BTN_START->setAccessibleDescription(
        u"Hold space until ready, release to start, press to stop, press again to accept. "
        u"Z starts a new session, T tells the time."_s);
    ALG->setAccessibleName(u"New scramble"_s);
    LBOX_ZEIT->setAccessibleName(u"Session times"_s);
    // The same conversion as for the clock and the records, so times are spoken alike everywhere.
    LBOX_ZEIT->SpokenForm = SpokenTime;
    ComboBox1->setAccessibleName(u"Averages"_s);

    // Copies the pointers into a vector because the initializer list's storage ends with the call,
    // while the returned function is used later. It asks for the bounds afresh each time, so a
    // label that has resized itself is still covered.
    const auto boundsOf = [](std::initializer_list<const TGraphicControl *> controls) {
        return [controls = std::vector<const TGraphicControl *>(controls)] {
            QRect united;
            for (const TGraphicControl *control : controls) {
                united |= control->BoundsRect();
            }
            return united;
        };
    };
    // Calls value at each reading, so the part speaks the current text.
    const auto text = [](QString heading, auto value) {
        return [heading = std::move(heading), value]() -> QString { return heading + u": "_s + value(); };
    };

    // Naming the outer digits is enough: by the table their union runs from 211 to 483, taking in
    // the digits between.
    AddAccessiblePart({.name = text(u"Clock"_s, [this] { return SpokenTime(ReadTimeText()); }),
                       .bounds = boundsOf({LB_03, LB_MINUTEN, LB_HUNDER})});
    AddAccessiblePart(
        {.name = text(u"Start signal"_s, [this] { return StartSignalState(); }), .bounds = boundsOf({B_GA, B_GA1})},
        {B_R, B_GR});
    AddAccessiblePart({.name = text(u"Scramble"_s, [this] { return SpokenScramble(LB_ZUEGE->Caption()); }),
                       .bounds = boundsOf({Label4, LB_ZUEGE})},
                      {LB_ZUEGE});
    AddAccessiblePart({.name = text(u"Session best single"_s, [this] { return OrNone(SpokenTime(LB_SS->Caption())); }),
                       .bounds = boundsOf({Label8, LB_SS})},
                      {LB_SS});
    AddAccessiblePart({.name = text(u"Personal best single"_s, [this] { return OrNone(SpokenTime(LB_PS->Caption())); }),
                       .bounds = boundsOf({Label17, LB_PS})},
                      {LB_PS});
    AddAccessiblePart({.name = text(u"Cubes solved"_s, [this] { return OrNone(LB_CUBES->Caption()); }),
                       .bounds = boundsOf({Label20, LB_CUBES})},
                      {LB_CUBES});
    // The report has no control of its own, so it is given a strip one unit high along the
    // window's top edge.
    AddAccessiblePart({.name = text(u"Last twelve"_s, [this] { return SpokenReport(); }),
                       .bounds = [this] { return QRect(0, 0, width(), 1); },
                       .followsCaption = true});

    // The lambdas copy picture and name, since the list of pairs is gone after the loop.
    for (const auto &[picture, name] : {std::pair{IM1, u"Reset"_s}, std::pair{IM_D1, u"Discard"_s},
                                        std::pair{IM_P1, u"Pop"_s}, std::pair{IM_E1, u"Edit"_s}}) {
        AddAccessiblePart({.role = QAccessible::PushButton,
                           .name = [name] { return name; },
                           .bounds = [picture] { return picture->BoundsRect(); },
                           .press = [picture] { ClickGraphicControl(picture); }});
    }
}
