// The fastest and slowest of the last twelve list entries, in the window title.
#include "Unit1.h"

#include "timelist.h"

namespace {
constexpr int WindowSize = 12;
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
