// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time helpers on Qt Core and the C++ standard library.
#include "platform/runtime/sysutils.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <ctime>
#include <limits>
#include <random>
#include <utility>

using namespace Qt::StringLiterals;

// Turns text into numbers and back, finds the program's path and arguments, and hands out tick
// counts, calendar seconds and random draws. The clocks and the generator are process-wide state:
// a reading calls whichever source is installed, and a reset puts the system clock back.
// GetTickCount first uses up a moment left by a TickReadingAt, and asks the source only when there
// is none.
int StrToInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    const qsizetype firstDigit = i;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9') {
            break;
        }
        value = value * 10 + (c.unicode() - u'0');
        // Stopping here keeps long digit strings from overflowing value. 2147483648 itself may
        // pass, since "-2147483648" is valid; without the minus the limit below refuses it.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) {
            break;
        }
    }
    const long long limit =
        negative ? static_cast<long long>(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    // Catches a missing digit ("", "-") and anything after the digits, trailing blanks included.
    if (i == firstDigit || i != text.size() || value > limit) {
        throw EConvertError(u"'%1' ist kein gültiger Integerwert"_s.arg(text));
    }
    return static_cast<int>(negative ? -value : value);
}

QString IntToStr(long long value)
{
    return QString::number(value);
}

QString ParamStr(int index)
{
    if (index == 0) {
        return QCoreApplication::applicationFilePath();
    }
    const QStringList args = QCoreApplication::arguments();
    return index > 0 && index < args.size() ? args.at(index) : QString();
}

QString ExtractFilePath(const QString &path)
{
#ifdef Q_OS_WIN
    const qsizetype cut = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
#else
    const qsizetype cut = path.lastIndexOf(u'/');
#endif
    // "/usr/bin/x" has its last slash at 8 and gives "/usr/bin/"; with no delimiter cut is -1 and
    // the result is empty.
    return path.left(cut + 1);
}

namespace {

DWORD steadyMilliseconds()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, which makes the count wrap.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD systemSeconds()
{
    return static_cast<DWORD>(std::time(nullptr));
}

std::function<DWORD()> &tickSource()
{
    static std::function<DWORD()> source = steadyMilliseconds;
    return source;
}

bool tickSourceReplaced = false;
// The moment the next reading of the tick count gives, if one is set.
std::optional<DWORD> pendingReading;

std::function<DWORD()> &calendarSource()
{
    static std::function<DWORD()> source = systemSeconds;
    return source;
}

std::mt19937 &generator()
{
    // The fixed seed gives the same draws in each run until RandSeed is called.
    static std::mt19937 engine(0);
    return engine;
}

} // namespace

DWORD GetTickCount()
{
    if (pendingReading) {
        // Emptied as it is read, so the next call reaches the source.
        return *std::exchange(pendingReading, std::nullopt);
    }
    return tickSource()();
}

TickReadingAt::TickReadingAt(DWORD moment) : saved(pendingReading)
{
    pendingReading = moment;
}

TickReadingAt::~TickReadingAt()
{
    // Puts back what the constructor found, so an unread moment ends with its object and an
    // enclosing one's unread moment returns.
    pendingReading = saved;
}

void SetTickSource(std::function<DWORD()> source)
{
    tickSource() = std::move(source);
    tickSourceReplaced = true;
}

void ResetTickSource()
{
    tickSource() = steadyMilliseconds;
    tickSourceReplaced = false;
}

bool TickSourceReplaced()
{
    return tickSourceReplaced;
}

DWORD CalendarSeconds()
{
    return calendarSource()();
}

void SetCalendarSource(std::function<DWORD()> source)
{
    calendarSource() = std::move(source);
}

void ResetCalendarSource()
{
    calendarSource() = systemSeconds;
}

void RandSeed(DWORD seed)
{
    generator().seed(seed);
}

DWORD RandNext()
{
    // 31 bits, so every draw is non-negative as a signed number too.
    return generator()() >> 1;
}
