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
#include <deque>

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

// The moments decided for the latest key events. An event is known by its
// address with its type and stamp, as a box opened on the way may see other
// keys before this one's handlers run.
struct Decision
{
    const QInputEvent *event;
    QEvent::Type type;
    quint64 stamp;
    std::optional<DWORD> moment;
};

struct KeyTiming
{
    KeyStampKeeper keeper;
    // The keyboard's last key, so that the window and then the widget
    // that get the same event keep it once. The window system hands each key
    // on in an event at the same address, and two keys can bear the same
    // stamp (a release and the auto-repeated press before it, two keys in one
    // millisecond): each counts.
    struct Seen
    {
        const QKeyEvent *event = nullptr;
        QEvent::Type type = QEvent::None;
        int key = 0;
        quint32 scanCode = 0;
        quint64 stamp = 0;
        bool operator==(const Seen &) const = default;
    } lastOriginal;
    std::deque<Decision> decisions;
    // The moment of the key event whose handler runs now, if it has one.
    std::optional<DWORD> handled;
};

KeyTiming &timing()
{
    static KeyTiming state;
    return state;
}

constexpr size_t mostDecisions = 16;

const Decision *decisionFor(const QInputEvent *event)
{
    const auto &decisions = timing().decisions;
    const auto found = std::find_if(decisions.rbegin(), decisions.rend(), [event](const Decision &d) {
        return d.event == event && d.type == event->type() && d.stamp == event->timestamp();
    });
    return found == decisions.rend() ? nullptr : &*found;
}

// A key from the keyboard has its stamp kept while a screen reader is there;
// its copy from the screen reader's bridge (not spontaneous, no stamp) gets
// it back.
void keepStamp(QKeyEvent *key)
{
    KeyTiming &state = timing();
    if (!QAccessible::isActive()) {
        if (!state.keeper.Empty()) {
            state.keeper.Clear();
        }
        return;
    }
    if (key->spontaneous()) {
        const KeyTiming::Seen original{key, key->type(), key->key(), key->nativeScanCode(), key->timestamp()};
        if (key->timestamp() != 0 && original != state.lastOriginal) {
            state.keeper.Original(*key, GetTickCount());
            state.lastOriginal = original;
        }
    } else if (key->timestamp() == 0) {
        if (const std::optional<quint64> stamp = state.keeper.StampOfCopy(*key, GetTickCount())) {
            key->setTimestamp(*stamp);
        }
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
            keepStamp(key);
            // The window passes a key on to its widget, unless a filter
            // (the screen reader's bridge) takes it on the way.
            if (receiver->isWidgetType()) {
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
    auto &decisions = timing().decisions;
    decisions.push_back({event, event->type(), event->timestamp(), moment});
    while (decisions.size() > mostDecisions) {
        decisions.pop_front();
    }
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
    timing().handled = moment;
    // A box that the catch-up opened may have let the paced clocks tick on
    // before the key got here: they are brought back to the key's moment.
    CatchUpWithInput(moment.value_or(GetTickCount()));
}

HandledKeyScope::~HandledKeyScope()
{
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
    state.lastOriginal = {};
    state.decisions.clear();
}
