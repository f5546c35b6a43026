// SPDX-License-Identifier: GPL-3.0-or-later
// The input hook and the moment of each key. The hook runs before anything
// else sees an event, the application's event filters (a screen reader's
// bridge among them) included, always in the same order: a key from the
// keyboard has its stamp kept, and a screen reader's copy of it gets that
// stamp back; then, where a widget is about to get the key, its moment is
// decided and the paced clocks catch up with it; then the key's handlers run.
#include "platform/input/key_moment.h"

#include "platform/input/paced_clocks.h"
#include "platform/input/stamp_clock.h"
#include "platform/input/stamp_keeper.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <list>

std::optional<DWORD> KeyMomentAt(std::optional<DWORD> stamp, DWORD now, std::optional<DWORD> pacedSwitchedOn)
{
    if (!stamp || !WithinKeyStampLifetime(*stamp, now)) {
        return std::nullopt;
    }
    // Ages on the wrapping count.
    if (pacedSwitchedOn && now - *stamp > now - *pacedSwitchedOn) {
        return std::nullopt;
    }
    return stamp;
}

namespace {

// The moment decided for a key event. An event is known by its address with
// its type and stamp. It is held while its catch-up runs, which may open a
// box that sees other keys, and while its handlers run: however many keys
// come in between, it is not forgotten before its handling ends.
struct Decision
{
    quint64 number;
    const QInputEvent *event;
    QEvent::Type type;
    quint64 stamp;
    std::optional<DWORD> moment;
    int holds = 0;
};

struct KeyTiming
{
    KeyStampKeeper keeper;
    std::list<Decision> decisions;
    quint64 lastDecision = 0;
    // The moment of the key event whose handler runs now, if it has one.
    std::optional<DWORD> handled;
};

KeyTiming &timing()
{
    static KeyTiming state;
    return state;
}

// Decisions that nothing holds: keys that went to no handler of ours, or
// whose handler is still to come. The latest of them are kept.
constexpr size_t mostUnheld = 16;

Decision *decisionFor(const QInputEvent *event)
{
    auto &decisions = timing().decisions;
    const auto found = std::find_if(decisions.rbegin(), decisions.rend(), [event](const Decision &d) {
        return d.event == event && d.type == event->type() && d.stamp == event->timestamp();
    });
    return found == decisions.rend() ? nullptr : &*found;
}

Decision *decisionNumbered(quint64 number)
{
    auto &decisions = timing().decisions;
    const auto found =
        std::find_if(decisions.begin(), decisions.end(), [number](const Decision &d) { return d.number == number; });
    return found == decisions.end() ? nullptr : &*found;
}

void forgetUnheldBeyond(size_t kept)
{
    auto &decisions = timing().decisions;
    size_t unheld = 0;
    for (auto d = decisions.rbegin(); d != decisions.rend();) {
        if (d->holds == 0 && ++unheld > kept) {
            d = std::make_reverse_iterator(decisions.erase(std::next(d).base()));
        } else {
            ++d;
        }
    }
}

// Holds a decision for its scope; a decision that was forgotten meanwhile
// (the window went) is let be.
class DecisionHold
{
public:
    explicit DecisionHold(quint64 number) : number(number)
    {
        if (Decision *d = decisionNumbered(number)) {
            ++d->holds;
        }
    }
    ~DecisionHold()
    {
        if (Decision *d = decisionNumbered(number)) {
            --d->holds;
        }
    }
    DecisionHold(const DecisionHold &) = delete;
    DecisionHold &operator=(const DecisionHold &) = delete;

private:
    const quint64 number;
};

// A key from the keyboard is tagged at its window, before the screen
// reader's bridge takes it, while a screen reader is there; the bridge's copy
// of it (not spontaneous) gets its stamp back. The tag comes off before any
// handler sees a key: the copy's at once, the original's at its widget, where
// it comes when no bridge took it.
void keepStamp(QKeyEvent *key, bool atWidget)
{
    KeyTiming &state = timing();
    if (KeyStampKeeper::Tagged(*key)) {
        if (key->spontaneous()) {
            state.keeper.Passed(*key);
        } else if (const std::optional<quint64> stamp = state.keeper.StampOfCopy(*key);
                   stamp && key->timestamp() == 0) {
            key->setTimestamp(*stamp);
        }
        return;
    }
    if (!QAccessible::isActive()) {
        if (!state.keeper.Empty()) {
            state.keeper.Clear();
        }
        return;
    }
    if (!atWidget && key->spontaneous() && key->timestamp() != 0) {
        state.keeper.Original(*key);
    }
}

bool inputHook(void **data)
{
    auto *receiver = static_cast<QObject *>(data[0]);
    auto *event = static_cast<QEvent *>(data[1]);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The window passes a key on to its widget, unless a filter
            // (the screen reader's bridge) takes it on the way.
            const bool atWidget = receiver->isWidgetType();
            keepStamp(key, atWidget);
            if (atWidget) {
                DecideKeyMoment(key);
            }
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (receiver->isWidgetType() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
            CatchUpWithInput(GetTickCount());
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace

std::optional<DWORD> DecideKeyMoment(const QInputEvent *event)
{
    if (const Decision *known = decisionFor(event)) {
        return known->moment;
    }
    const DWORD now = GetTickCount();
    const std::optional<DWORD> moment = KeyMomentAt(StampOnTickCount(event->timestamp()), now, PacedSwitchedOn());
    KeyTiming &state = timing();
    const quint64 number = ++state.lastDecision;
    state.decisions.push_back({number, event, event->type(), event->timestamp(), moment});
    const DecisionHold catchingUp(number);
    forgetUnheldBeyond(mostUnheld);
    CatchUpWithInput(moment.value_or(now));
    return moment;
}

std::optional<DWORD> HandledKeyMoment()
{
    return timing().handled;
}

DWORD InputTickCount()
{
    return timing().handled.value_or(GetTickCount());
}

HandledKeyScope::HandledKeyScope(const QKeyEvent *event) : saved(timing().handled)
{
    const std::optional<DWORD> moment = DecideKeyMoment(event);
    if (Decision *decision = decisionFor(event)) {
        ++decision->holds;
        held = decision->number;
    }
    timing().handled = moment;
    // A box that the catch-up opened may have let the paced clocks tick on
    // before the key got here: they are brought back to the key's moment.
    CatchUpWithInput(moment.value_or(GetTickCount()));
}

HandledKeyScope::~HandledKeyScope()
{
    // Its handling has ended: the decision goes once nothing holds it.
    auto &decisions = timing().decisions;
    const auto decision =
        std::find_if(decisions.begin(), decisions.end(), [this](const Decision &d) { return d.number == held; });
    if (decision != decisions.end() && --decision->holds == 0) {
        decisions.erase(decision);
    }
    timing().handled = saved;
    if (!saved) {
        CatchUpAfterInput();
    }
}

void InstallKeyTiming(QObject *form)
{
    static const bool installed = QInternal::registerCallback(QInternal::EventNotifyCallback, inputHook);
    Q_UNUSED(installed);
    QObject::connect(form, &QObject::destroyed, &ForgetKeyTiming);
}

void ForgetKeyTiming()
{
    KeyTiming &state = timing();
    state.keeper.Clear();
    state.decisions.clear();
}
