// SPDX-License-Identifier: GPL-3.0-or-later
// The capture through Qt Multimedia: a QAudioSource in push mode, read as
// the sound server delivers (every few tens of milliseconds). Qt's list of
// devices is read only once the server's own list says a server answers;
// Qt's back end connects to the server the first time it is asked, and
// does not try again where nothing answered then.
#include "platform/input/sound/sound_capture.h"

#include "platform/input/sound/input_watch.h"
#include "platform/input/sound/sound_inputs.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>

namespace {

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

class QtSoundCapture : public SoundCapture
{
public:
    QtSoundCapture() { clock.start(); }
    ~QtSoundCapture() override
    {
        if (source) {
            QObject::disconnect(source.get(), nullptr, nullptr, nullptr);
            source->stop();
        }
    }

    Server ServerState() override
    {
        switch (server.State()) {
        case InputWatch::Answer::Asking:
            return Server::Asking;
        case InputWatch::Answer::Silent:
            return Server::Silent;
        case InputWatch::Answer::Answers:
        case InputWatch::Answer::CannotAsk:
            break;
        }
        if (!devices) {
            QuietSoundBackEnd();
            devices = std::make_unique<QMediaDevices>();
            QObject::connect(devices.get(), &QMediaDevices::audioInputsChanged, devices.get(), [this] {
                if (inputsChanged) {
                    inputsChanged();
                }
            });
        }
        return Server::Answers;
    }

    void AskServerAgain() override { server.AskAgain(); }

    std::optional<Stream> Open(const QString &wanted) override
    {
        if (ServerState() != Server::Answers) {
            return std::nullopt;
        }
        const QAudioDevice device = findInput(wanted);
        if (device.isNull() || !serverHas(device.id())) {
            return std::nullopt;
        }
        const QAudioFormat format = formatFor(device);
        auto candidate = std::make_unique<QAudioSource>(device, format);
        // A short buffer keeps the delay well below the 100 ms between packets.
        candidate->setBufferSize(format.bytesForDuration(40000));
        QIODevice *io = candidate->start();
        if (!io || candidate->error() != QAudio::NoError) {
            return std::nullopt;
        }
        source = std::move(candidate);
        // Told from the event loop, never from inside the source's own
        // signal: the listener then closes the stream, and Qt's back end
        // (6.8's PulseAudio one) still works on the source after it emits.
        QObject::connect(source.get(), &QAudioSource::stateChanged, devices.get(), [this](QAudio::State state) {
            if (state == QAudio::StoppedState && source && source->error() != QAudio::NoError) {
                QTimer::singleShot(0, devices.get(), [this] {
                    if (streamFailed) {
                        streamFailed();
                    }
                });
            }
        });
        return Stream{io, layoutOf(source->format()), source->format().sampleRate(), device.id(), device.description()};
    }

    void Close() override
    {
        if (source) {
            QObject::disconnect(source.get(), nullptr, nullptr, nullptr);
            source->stop();
            // Closing may come while Qt's back end is still inside a call
            // of the source's: it goes once that has returned.
            source.release()->deleteLater();
        }
    }

    bool Has(const QByteArray &id) override
    {
        bool listed = false;
        for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
            listed = listed || device.id() == id;
        }
        return listed && serverHas(id);
    }

    qint64 NowMs() const override { return clock.elapsed(); }

private:
    // Qt's list of devices may still name an input the server no longer has
    // (Qt 6.8), while the server moves the stream to another input: the
    // server's own list decides where it can be asked.
    bool serverHas(const QByteArray &id) const { return server.Has(id).value_or(true); }

    InputWatch server;
    std::unique_ptr<QMediaDevices> devices;
    std::unique_ptr<QAudioSource> source;
    QElapsedTimer clock;
};

} // namespace

std::unique_ptr<SoundCapture> MakeSoundCapture()
{
    return std::make_unique<QtSoundCapture>();
}
