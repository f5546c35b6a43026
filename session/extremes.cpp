// The fastest and slowest of the last twelve list entries, in the window title.
#include "session_log.h"

#include "Unit1.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int WindowSize = 12;
}

Extremes FindExtremes(const QStringList &entries)
{
    Extremes found;
    int fastestKey = 0;
    int slowestKey = 0;
    // Oldest first with strict tests, so that among equal times the oldest stays.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i) == PopEntry) {
            continue;
        }
        const int key = TimeKey(entries.at(i));
        if (found.fastest < 0 || key < fastestKey) {
            found.fastest = i;
            fastestKey = key;
        }
        if (found.slowest < 0 || key > slowestKey) {
            found.slowest = i;
            slowestKey = key;
        }
    }
    return found;
}

QString ExtremesTitle(const QString &fastest, const QString &slowest)
{
    return u"Kronolux Timer  -  Discarded times:  Fastest -["_s + fastest + u"]-"_s + u"  Slowest -["_s + slowest +
           u"]-"_s;
}

void TForm1::ReportExtremes()
{
    TStrings *items = LBOX_ZEIT->Items();
    const int count = items->Count();
    QStringList window;
    for (int i = std::max(0, count - WindowSize); i < count; ++i) {
        window.append(items->Strings(i));
    }
    // The newest entry is always a time, so the window holds at least one.
    const Extremes found = FindExtremes(window);
    if (found.fastest < 0) {
        return;
    }
    SetCaption(ExtremesTitle(window.at(found.fastest), window.at(found.slowest)));
}
