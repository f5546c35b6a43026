// SPDX-License-Identifier: GPL-3.0-or-later
// The small run-time library the program is written against: errors, number
// conversion, the executable's path, the millisecond tick count, calendar time
// and the seedable random generator. Each piece behaves as the program's logic
// expects; tests can replace the clocks. It needs Qt Core alone, so that the
// program's logic can be built and tested without a window.
#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

using WORD = std::uint16_t;
using DWORD = std::uint32_t;

// Base of the errors the run-time raises; an error that escapes an event
// handler is shown by the application object and the program goes on.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : Message(std::move(message)), utf8(Message.toUtf8()) {}
    const char *what() const noexcept override { return utf8.constData(); }

    QString Message;

private:
    QByteArray utf8;
};

class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Decimal text to a signed 32-bit number. Leading blanks and zeros and a sign
// are allowed; anything else raises EConvertError.
int StrToInt(const QString &text);
QString IntToStr(long long value);

// ParamStr(0) is the running executable's full path; other indices give the
// command-line arguments, or an empty text past the last one.
QString ParamStr(int index);
// The folder part of a path, up to and including its last delimiter.
QString ExtractFilePath(const QString &path);

// Milliseconds on a monotonic clock as an unsigned 32-bit number that wraps
// modulo 2^32. The source can be replaced (tests move it by hand); the
// timers then follow the replaced count instead of waking on their own.
DWORD GetTickCount();
void SetTickSource(std::function<DWORD()> source);
void ResetTickSource();
bool TickSourceReplaced();

// While one lives, the next reading of the tick count gives the moment it
// holds, and the readings after it the tick count as it is: a timer's tick
// delivered for a moment gone by (the press of a key) shows that moment, and
// a box its handler opens runs on the clock as it goes.
class TickReadingAt
{
public:
    explicit TickReadingAt(DWORD moment);
    ~TickReadingAt();
    TickReadingAt(const TickReadingAt &) = delete;
    TickReadingAt &operator=(const TickReadingAt &) = delete;

private:
    std::optional<DWORD> saved;
};

// Current calendar time in whole seconds since 1970-01-01 UTC, as unsigned
// 32 bits. Replaceable like the tick count.
DWORD CalendarSeconds();
void SetCalendarSource(std::function<DWORD()> source);
void ResetCalendarSource();

// The seedable pseudo-random generator: one seed always gives the same
// sequence of non-negative draws.
void RandSeed(DWORD seed);
DWORD RandNext();
