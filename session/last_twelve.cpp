// SPDX-License-Identifier: GPL-3.0-or-later
// The fastest and slowest of the last twelve list entries, in the window title.
#include "ui/Unit1.h"

#include "session/time_entries/time_entries.h"

namespace {
constexpr int WindowSize = 12;
}

void TForm1::ReportLastTwelve()
{
    TStrings *items = LBOX_ZEIT->Items();
    const int count = items->Count();
    QStringList window;
    for (int i = std::max(0, count - WindowSize); i < count; ++i) {
        window.append(items->Strings(i));
    }
    // Only an accept reports, so the newest entry is a time and both
    // positions are in the window.
    const Extremes found = FindExtremes(window);
    SetCaption(ExtremesTitle(window.at(found.fastest), window.at(found.slowest)));
}
