// SPDX-License-Identifier: GPL-3.0-or-later
// The listener on Qt Multimedia: a QAudioSource in push mode, read as the
// sound server delivers (every few tens of milliseconds), and the list of
// devices watched for the input going and coming back. Each decoded packet
// goes through the trust layer, on the same count of samples as the
// decoder, before it is told.
#include "platform/input/sound/stackmat_listener.h"

#include "platform/input/sound/input_watch.h"
#include "platform/input/sound/sample_format.h"
#include "platform/input/sound/sound_inputs.h"
#include "stopwatch/stackmat/stackmat_trust.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Without samples for this long, the timer counts as gone even where the
// sound server sends nothing at all (a paused source) rather than silence.
constexpr qint64 QuietMs = 500;
// While the input is missing, it is looked for again this often.
constexpr int WatchMs = 250;
// A capture stream delivers samples, silence included, as long as it lives:
// one silent for this long has been ended by the sound server, whether or not
// the server said so.
constexpr qint64 StalledMs = 2000;

QAudioDevice findInput(const QString &name)
{
    if (name.isEmpty()) {
        return QMediaDevices::defaultAudioInput();
    }
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        if (QString::fromUtf8(device.id()) == name) {
            return device;
        }
    }
    return {};
}

// One channel at the input's own rate (44.1 or 48 kHz, as it runs), in the
// first of these sample formats the device takes; the sound server converts.
QAudioFormat formatFor(const QAudioDevice &device)
{
    const QAudioFormat preferred = device.preferredFormat();
    QAudioFormat format;
    format.setSampleRate(preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000);
    format.setChannelCount(1);
    for (const QAudioFormat::SampleFormat sampleFormat : {QAudioFormat::Float, QAudioFormat::Int16}) {
        format.setSampleFormat(sampleFormat);
        if (device.isFormatSupported(format)) {
            return format;
        }
    }
    return preferred;
}

SampleLayout layoutOf(const QAudioFormat &format)
{
    SampleLayout layout;
    layout.channels = format.channelCount();
    switch (format.sampleFormat()) {
    case QAudioFormat::UInt8:
        layout.kind = SampleLayout::Kind::UInt8;
        break;
    case QAudioFormat::Int32:
        layout.kind = SampleLayout::Kind::Int32;
        break;
    case QAudioFormat::Float:
        layout.kind = SampleLayout::Kind::Float;
        break;
    default:
        layout.kind = SampleLayout::Kind::Int16;
        break;
    }
    return layout;
}

} // namespace

struct StackmatListener::Listening
{
    StackmatListener *owner = nullptr;
    QString wanted;
    QMediaDevices *devices = nullptr;
    QTimer *watch = nullptr;
    std::unique_ptr<InputWatch> server;

    std::unique_ptr<QAudioSource> source;
    QIODevice *stream = nullptr;
    QByteArray deviceId;
    QString description;
    SampleLayout layout;
    std::unique_ptr<stackmat::Decoder> decoder;
    std::unique_ptr<stackmat::PacketTrust> trust;
    QByteArray carried; // the start of a frame cut off at the end of a read
    std::vector<float> samples;
    std::vector<stackmat::Packet> packets;
    QElapsedTimer lastSamples;
    bool present = false;
    bool lostTold = false;

    bool open();
    bool serverHas(const QByteArray &id) const;
    void close();
    void read();
    void lose(const QString &message);
    void setPresent(bool value);
    void checkDevices();
    QString missingMessage() const;
};

bool StackmatListener::Listening::open()
{
    const QAudioDevice device = findInput(wanted);
    if (device.isNull() || !serverHas(device.id())) {
        return false;
    }
    const QAudioFormat format = formatFor(device);
    auto candidate = std::make_unique<QAudioSource>(device, format);
    // A short buffer keeps the delay well below the 100 ms between packets.
    candidate->setBufferSize(format.bytesForDuration(40000));
    QIODevice *io = candidate->start();
    if (!io || candidate->error() != QAudio::NoError) {
        return false;
    }
    source = std::move(candidate);
    stream = io;
    deviceId = device.id();
    description = device.description();
    layout = layoutOf(source->format());
    decoder = std::make_unique<stackmat::Decoder>(source->format().sampleRate());
    trust = std::make_unique<stackmat::PacketTrust>(decoder->sampleRate());
    carried.clear();
    lastSamples.start();
    QObject::connect(stream, &QIODevice::readyRead, owner, [this] { read(); });
    QObject::connect(source.get(), &QAudioSource::stateChanged, owner, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && source && source->error() != QAudio::NoError) {
            lose(u"The sound input \u201c"_s + description +
                 u"\u201d stopped: the Stackmat timer is not heard. Plug it in again to go on."_s);
        }
    });
    std::fprintf(stderr, "kronolux: listening for a Stackmat timer on %s (%s)\n", deviceId.constData(),
                 description.toLocal8Bit().constData());
    return true;
}

// Qt's list of devices may still name an input the server no longer has
// (Qt 6.8), while the server moves the stream to another input: the server's
// own list decides where it can be asked.
bool StackmatListener::Listening::serverHas(const QByteArray &id) const
{
    return !server || server->Has(id).value_or(true);
}

void StackmatListener::Listening::close()
{
    if (source) {
        QObject::disconnect(source.get(), nullptr, owner, nullptr);
        if (stream) {
            QObject::disconnect(stream, nullptr, owner, nullptr);
        }
        source->stop();
    }
    stream = nullptr;
    source.reset();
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

void StackmatListener::Listening::checkDevices()
{
    if (source) {
        bool listed = false;
        for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
            listed = listed || device.id() == deviceId;
        }
        listed = listed && serverHas(deviceId);
        if (!listed || lastSamples.elapsed() > StalledMs) {
            lose(missingMessage());
            return;
        }
        if (present && lastSamples.elapsed() > QuietMs) {
            setPresent(false);
        }
        return;
    }
    if (open()) {
        std::fprintf(stderr, "kronolux: the sound input is back\n");
    }
}

StackmatListener::StackmatListener(QObject *parent) : QObject(parent), d(std::make_unique<Listening>())
{
    d->owner = this;
}

StackmatListener::~StackmatListener()
{
    d->close();
}

void StackmatListener::Listen(const QString &inputName)
{
    d->wanted = inputName;
    QuietSoundBackEnd();
    d->server = std::make_unique<InputWatch>();
    d->devices = new QMediaDevices(this);
    connect(d->devices, &QMediaDevices::audioInputsChanged, this, [this] { d->checkDevices(); });
    d->watch = new QTimer(this);
    d->watch->setInterval(WatchMs);
    connect(d->watch, &QTimer::timeout, this, [this] { d->checkDevices(); });
    d->watch->start();
    if (!d->open()) {
        QTimer::singleShot(0, this, [this] {
            if (!d->source) {
                d->lose(d->missingMessage());
            }
        });
    }
}
