// Run-time helpers on Qt and the C++ standard library.
#include "sysutils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <ctime>
#include <limits>
#include <random>
#include <utility>

using namespace Qt::StringLiterals;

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
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) {
            break;
        }
    }
    const long long limit =
        negative ? static_cast<long long>(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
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
    return path.left(cut + 1);
}

namespace {

DWORD steadyMilliseconds()
{
    using namespace std::chrono;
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
    static std::mt19937 engine(0);
    return engine;
}

} // namespace

DWORD GetTickCount()
{
    if (pendingReading) {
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

namespace {

quint32 bigEndian32(const QByteArray &data, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<quint32>(static_cast<unsigned char>(data.at(at + i))); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// One font of a TrueType or OpenType file: every table its directory lists
// lies inside the file.
bool sfntTablesInside(const QByteArray &data, quint64 offsetTable)
{
    constexpr quint64 headerSize = 12;
    constexpr quint64 recordSize = 16;
    const quint64 size = static_cast<quint64>(data.size());
    if (offsetTable + headerSize > size) {
        return false;
    }
    const quint64 tables = bigEndian32(data, static_cast<qsizetype>(offsetTable) + 4) >> 16;
    if (tables == 0 || offsetTable + headerSize + tables * recordSize > size) {
        return false;
    }
    for (quint64 i = 0; i < tables; ++i) {
        const auto record = static_cast<qsizetype>(offsetTable + headerSize + i * recordSize);
        const quint64 tableOffset = bigEndian32(data, record + 8);
        const quint64 tableLength = bigEndian32(data, record + 12);
        if (tableOffset + tableLength > size) {
            return false;
        }
    }
    return true;
}

// A TrueType or OpenType file (or a collection of them) that was cut short:
// the font engine would take it and give a face whose glyphs are missing, so
// the clock would show nothing instead of a substitute face. Files of other
// kinds are left to the font engine.
bool truncatedSfnt(const QByteArray &data)
{
    if (data.size() < 4) {
        return false;
    }
    const quint32 tag = bigEndian32(data, 0);
    if (tag == 0x74746366) { // "ttcf"
        if (data.size() < 12) {
            return true;
        }
        const quint64 fonts = bigEndian32(data, 8);
        if (fonts == 0 || 12 + fonts * 4 > static_cast<quint64>(data.size())) {
            return true;
        }
        for (quint64 i = 0; i < fonts; ++i) {
            if (!sfntTablesInside(data, bigEndian32(data, static_cast<qsizetype>(12 + i * 4)))) {
                return true;
            }
        }
        return false;
    }
    const bool sfnt = tag == 0x00010000 || tag == 0x74727565 /* "true" */ || tag == 0x4F54544F /* "OTTO" */;
    return sfnt && !sfntTablesInside(data, 0);
}

} // namespace

int AddFontResourceA(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // What was checked is what gets registered.
    const QByteArray data = file.readAll();
    if (data.isEmpty() || truncatedSfnt(data)) {
        return 0;
    }
    const int id = QFontDatabase::addApplicationFontFromData(data);
    return id < 0 ? 0 : static_cast<int>(QFontDatabase::applicationFontFamilies(id).size());
}

long SendMessageA(HWND window, unsigned message, std::uintptr_t, std::intptr_t)
{
    if (window != HWND_BROADCAST || message != WM_FONTCHANGE) {
        return 0;
    }
    // Every top-level window of ours re-measures its text in the new faces.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        QEvent event(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(w, &event);
    }
    return 0;
}
