// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/input/paced_clocks.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<PacedClock *> &running()
{
    static std::vector<PacedClock *> clocks;
    return clocks;
}

// Calls `each` for every running clock, also where a tick's handler starts
// or stops one: those stopped on the way are passed over.
template <typename Each> void forEachRunning(Each each)
{
    const std::vector<PacedClock *> clocks = running();
    for (PacedClock *clock : clocks) {
        const auto &now = running();
        if (std::find(now.begin(), now.end(), clock) != now.end()) {
            each(clock);
        }
    }
}

} // namespace

void SetPacedClockRunning(PacedClock *clock, bool isRunning)
{
    auto &clocks = running();
    const auto found = std::find(clocks.begin(), clocks.end(), clock);
    if (isRunning && found == clocks.end()) {
        clocks.push_back(clock);
    } else if (!isRunning && found != clocks.end()) {
        clocks.erase(found);
    }
}

std::optional<DWORD> PacedSwitchedOn()
{
    std::optional<DWORD> latest;
    const DWORD now = GetTickCount();
    for (const PacedClock *clock : running()) {
        // The latest by age on the wrapping count.
        if (!latest || now - clock->SwitchedOn() < now - *latest) {
            latest = clock->SwitchedOn();
        }
    }
    return latest;
}

void CatchUpWithInput(DWORD moment)
{
    forEachRunning([moment](PacedClock *clock) {
        if (clock->LastReading() != moment) {
            clock->TickFor(moment);
        }
    });
}

void CatchUpAfterInput()
{
    forEachRunning([](PacedClock *clock) {
        if (clock->SteppedBack()) {
            clock->TickFor(GetTickCount());
        }
    });
}
