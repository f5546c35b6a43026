// SPDX-License-Identifier: GPL-3.0-or-later
// The listener: a capture stream read as the sound server delivers (every
// few tens of milliseconds), and the input watched four times a second for
// going and coming back. Where no sound server answers, the server is asked
// again every two seconds, so one that starts after the program is used.
// Each decoded packet goes through the trust layer, on the same count of
// samples as the decoder, before it is told.
#include "platform/input/sound/stackmat_listener.h"

#include "platform/input/sound/sample_format.h"
#include "stopwatch/stackmat/stackmat_trust.h"

#include <QIODevice>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Without samples for this long, the timer counts as gone even where the
// sound server sends nothing at all (a paused source) rather than silence.
constexpr qint64 QuietMs = 500;
// The input is looked at this often.
constexpr int WatchMs = 250;
// A capture stream delivers samples, silence included, as long as it lives:
// one silent for this long has been ended by the sound server, whether or not
// the server said so.
constexpr qint64 StalledMs = 2000;
// Where no sound server answers, it is asked again this often; and a server
// that has not answered in this long counts as silent.
constexpr qint64 AskAgainMs = 2000;

// The time since a moment on the capture's clock.
class Elapsed
{
public:
    explicit Elapsed(const SoundCapture *clock) : clock(clock) {}
    void start() { since = clock->NowMs(); }
    qint64 elapsed() const { return clock->NowMs() - since; }

private:
    const SoundCapture *clock;
    qint64 since = 0;
};

} // namespace

struct StackmatListener::Listening
{
    explicit Listening(std::unique_ptr<SoundCapture> from)
        : capture(std::move(from)), lastSamples(capture.get()), sinceListen(capture.get()), sinceAsked(capture.get())
    {
    }

    StackmatListener *owner = nullptr;
    QString wanted;
    std::unique_ptr<SoundCapture> capture;
    QTimer *watch = nullptr;

    QIODevice *stream = nullptr;
    QByteArray deviceId;
    QString description;
    SampleLayout layout;
    std::unique_ptr<stackmat::Decoder> decoder;
    std::unique_ptr<stackmat::PacketTrust> trust;
    QByteArray carried; // the start of a frame cut off at the end of a read
    std::vector<float> samples;
    std::vector<stackmat::Packet> packets;
    Elapsed lastSamples;
    Elapsed sinceListen;
    Elapsed sinceAsked;
    bool present = false;
    bool lostTold = false;
    // Samples came on the stream now open, and the solver was told.
    bool foundTold = false;

    bool open();
    void close();
    void read();
    void heardAgain();
    void lose(const QString &message);
    void setPresent(bool value);
    void check();
    QString missingMessage() const;
};

bool StackmatListener::Listening::open()
{
    const std::optional<SoundCapture::Stream> opened = capture->Open(wanted);
    if (!opened) {
        return false;
    }
    stream = opened->io;
    deviceId = opened->id;
    description = opened->description;
    layout = opened->layout;
    decoder = std::make_unique<stackmat::Decoder>(opened->sampleRate);
    trust = std::make_unique<stackmat::PacketTrust>(decoder->sampleRate());
    carried.clear();
    foundTold = false;
    lastSamples.start();
    QObject::connect(stream, &QIODevice::readyRead, owner, [this] { read(); });
    std::fprintf(stderr, "kronolux: listening for a Stackmat timer on %s (%s)\n", deviceId.constData(),
                 description.toLocal8Bit().constData());
    return true;
}

void StackmatListener::Listening::close()
{
    if (stream) {
        QObject::disconnect(stream, nullptr, owner, nullptr);
    }
    stream = nullptr;
    capture->Close();
}

void StackmatListener::Listening::read()
{
    if (!stream) {
        return;
    }
    carried += stream->readAll();
    if (carried.isEmpty()) {
        return;
    }
    samples.clear();
    const std::int64_t used = AppendMonoSamples(layout, carried, samples);
    carried.remove(0, used);
    if (samples.empty()) {
        return;
    }
    lastSamples.start();
    heardAgain();
    lostTold = false;
    packets.clear();
    decoder->feed(samples, packets);
    for (const stackmat::Packet &packet : packets) {
        if (const std::optional<stackmat::Packet> trusted = trust->take(packet)) {
            Q_EMIT owner->packetHeard(*trusted);
        }
    }
    setPresent(decoder->signalPresent());
}

void StackmatListener::Listening::setPresent(bool value)
{
    if (present != value) {
        present = value;
        Q_EMIT owner->signalChanged(value);
    }
}

// The first samples on a stream just opened: the input is heard again.
void StackmatListener::Listening::heardAgain()
{
    if (!foundTold) {
        foundTold = true;
        if (lostTold) {
            std::fprintf(stderr, "kronolux: the sound input is back\n");
        }
        Q_EMIT owner->inputFound(description);
    }
}

void StackmatListener::Listening::lose(const QString &message)
{
    close();
    setPresent(false);
    if (!lostTold) {
        lostTold = true;
        std::fprintf(stderr, "kronolux: %s\n", message.toLocal8Bit().constData());
        Q_EMIT owner->inputLost(message);
    }
}

QString StackmatListener::Listening::missingMessage() const
{
    if (!description.isEmpty()) {
        return u"The sound input \u201c"_s + description +
               u"\u201d is gone: the Stackmat timer is not heard. Plug it in again to go on."_s;
    }
    if (!wanted.isEmpty()) {
        return u"There is no sound input \u201c"_s + wanted +
               u"\u201d to hear the Stackmat timer on. Plug it in to go on."_s;
    }
    return u"There is no sound input to hear the Stackmat timer on. Plug one in to go on."_s;
}

void StackmatListener::Listening::check()
{
    if (stream) {
        if (!capture->Has(deviceId) || lastSamples.elapsed() > StalledMs) {
            lose(missingMessage());
            return;
        }
        if (present && lastSamples.elapsed() > QuietMs) {
            setPresent(false);
        }
        return;
    }
    switch (capture->ServerState()) {
    case SoundCapture::Server::Answers:
        if (!open()) {
            lose(missingMessage());
        }
        return;
    case SoundCapture::Server::Asking:
        if (sinceListen.elapsed() <= AskAgainMs) {
            return;
        }
        break;
    case SoundCapture::Server::Silent:
        if (sinceAsked.elapsed() >= AskAgainMs) {
            sinceAsked.start();
            capture->AskServerAgain();
        }
        break;
    }
    lose(u"No sound server answers (PulseAudio, or PipeWire with pipewire-pulse): the Stackmat timer is not "
         u"heard. Kronolux listens as soon as one starts."_s);
}

StackmatListener::StackmatListener(QObject *parent, std::unique_ptr<SoundCapture> capture)
    : QObject(parent), d(std::make_unique<Listening>(capture ? std::move(capture) : MakeSoundCapture()))
{
    d->owner = this;
    d->capture->streamFailed = [this] {
        d->lose(u"The sound input \u201c"_s + d->description +
                u"\u201d stopped: the Stackmat timer is not heard. Plug it in again to go on."_s);
    };
    d->capture->inputsChanged = [this] { CheckInput(); };
}

StackmatListener::~StackmatListener()
{
    d->close();
}

void StackmatListener::Listen(const QString &inputName)
{
    d->wanted = inputName;
    d->sinceListen.start();
    d->sinceAsked.start();
    d->watch = new QTimer(this);
    d->watch->setInterval(WatchMs);
    connect(d->watch, &QTimer::timeout, this, &StackmatListener::CheckInput);
    d->watch->start();
    // What there is to hear is told once the event loop runs, as the window
    // is up to show it.
    QTimer::singleShot(0, this, &StackmatListener::CheckInput);
}

void StackmatListener::CheckInput()
{
    d->check();
}
