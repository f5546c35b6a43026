// SPDX-License-Identifier: GPL-3.0-or-later
// The list of inputs through the PulseAudio client library, which speaks to
// PulseAudio and to PipeWire's pipewire-pulse alike. A thread of the
// library's own keeps the list: it is fetched once connected and again each
// time an input is added or removed, and read under a lock. Where no server
// answers, a new connection is tried when asked (a refused connection to a
// local socket costs next to nothing).
#include "platform/input/sound/input_watch.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

struct InputWatch::Server
{
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;

    mutable std::mutex lock;
    mutable std::condition_variable answered;
    std::set<std::string> names;    // guarded by lock
    Answer answer = Answer::Asking; // guarded by lock

    // Only on the library's thread, or under the loop's lock.
    std::set<std::string> arriving;
    bool fetching = false;
    bool fetchAgain = false;

    void connect();
    void dropContext();
    void fetch();
    void setAnswer(Answer value);
    static void stateChanged(pa_context *context, void *self);
    static void sourceEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index, void *self);
    static void sourceListed(pa_context *context, const pa_source_info *info, int eol, void *self);
};

void InputWatch::Server::setAnswer(Answer value)
{
    {
        const std::lock_guard guard(lock);
        answer = value;
        if (value != Answer::Answers) {
            names.clear();
        }
    }
    answered.notify_all();
}

void InputWatch::Server::connect()
{
    fetching = false;
    fetchAgain = false;
    setAnswer(Answer::Asking);
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Kronolux");
    if (!context) {
        setAnswer(Answer::Silent);
        return;
    }
    pa_context_set_state_callback(context, &Server::stateChanged, this);
    // Without a server (none running, or another sound system) the
    // connection fails at once or a moment later.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        setAnswer(Answer::Silent);
    }
}

void InputWatch::Server::dropContext()
{
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
}

void InputWatch::Server::fetch()
{
    if (fetching) {
        fetchAgain = true;
        return;
    }
    arriving.clear();
    if (pa_operation *operation = pa_context_get_source_info_list(context, &Server::sourceListed, this)) {
        fetching = true;
        pa_operation_unref(operation);
    }
}

void InputWatch::Server::stateChanged(pa_context *context, void *self)
{
    auto *server = static_cast<Server *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(context, &Server::sourceEvent, server);
        if (pa_operation *operation = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr)) {
            pa_operation_unref(operation);
        }
        server->fetch();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        server->setAnswer(Answer::Silent);
        break;
    default:
        break;
    }
}

void InputWatch::Server::sourceEvent(pa_context *, pa_subscription_event_type_t type, uint32_t, void *self)
{
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        static_cast<Server *>(self)->fetch();
    }
}

void InputWatch::Server::sourceListed(pa_context *, const pa_source_info *info, int eol, void *self)
{
    auto *server = static_cast<Server *>(self);
    if (eol == 0 && info && info->name) {
        server->arriving.insert(info->name);
        return;
    }
    server->fetching = false;
    if (eol > 0) {
        {
            const std::lock_guard guard(server->lock);
            server->names.swap(server->arriving);
            server->answer = Answer::Answers;
        }
        server->answered.notify_all();
    }
    if (server->fetchAgain) {
        server->fetchAgain = false;
        server->fetch();
    }
}

InputWatch::InputWatch() : d(std::make_unique<Server>())
{
    d->loop = pa_threaded_mainloop_new();
    if (!d->loop) {
        d->setAnswer(Answer::Silent);
        return;
    }
    d->connect();
    pa_threaded_mainloop_start(d->loop);
}

InputWatch::~InputWatch()
{
    if (d->loop) {
        pa_threaded_mainloop_stop(d->loop);
    }
    d->dropContext();
    if (d->loop) {
        pa_threaded_mainloop_free(d->loop);
    }
}

InputWatch::Answer InputWatch::State() const
{
    const std::lock_guard guard(d->lock);
    return d->answer;
}

InputWatch::Answer InputWatch::WaitForAnswer(std::chrono::milliseconds limit) const
{
    std::unique_lock guard(d->lock);
    d->answered.wait_for(guard, limit, [this] { return d->answer != Answer::Asking; });
    return d->answer;
}

void InputWatch::AskAgain()
{
    if (!d->loop || State() != Answer::Silent) {
        return;
    }
    pa_threaded_mainloop_lock(d->loop);
    d->dropContext();
    d->connect();
    pa_threaded_mainloop_unlock(d->loop);
}

std::optional<bool> InputWatch::Has(const QByteArray &name) const
{
    const std::lock_guard guard(d->lock);
    if (d->answer != Answer::Answers) {
        return std::nullopt;
    }
    return d->names.count(name.toStdString()) > 0;
}
