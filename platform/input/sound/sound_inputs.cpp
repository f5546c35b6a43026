// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs through Qt Multimedia's list of devices, once the sound
// server's own client library says a server answers: without one, Qt is not
// asked at all.
#include "platform/input/sound/sound_inputs.h"

#include "platform/input/sound/input_watch.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMediaDevices>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A server on this machine answers in milliseconds; one that hangs is not
// waited for longer than this.
constexpr std::chrono::milliseconds AnswerLimit{2000};

QList<SoundInput> listInputs()
{
    // Qt's own flag does not always mark the default (6.4 leaves it off with
    // PipeWire); the default device's name does.
    const QByteArray defaultName = QMediaDevices::defaultAudioInput().id();
    QList<SoundInput> inputs;
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        inputs.append({QString::fromUtf8(device.id()), device.description(),
                       device.isDefault() || (!defaultName.isEmpty() && device.id() == defaultName)});
    }
    return inputs;
}

// Qt's back ends write what goes wrong with the server (Qt 6.4's
// "PulseAudioService: ...", for one) straight to the terminal; the listing
// says it in its own words.
void dropQtLines(QtMsgType, const QMessageLogContext &, const QString &) {}

QList<SoundInput> listInputsQuietly()
{
    const QtMessageHandler previous = qInstallMessageHandler(dropQtLines);
    const QList<SoundInput> inputs = listInputs();
    qInstallMessageHandler(previous);
    return inputs;
}

} // namespace

void QuietSoundBackEnd()
{
    QLoggingCategory::setFilterRules(u"qt.multimedia.ffmpeg.info=false\nqt.multimedia.ffmpeg.debug=false"_s);
}

SoundInputList SoundInputs()
{
    {
        const InputWatch server;
        if (server.WaitForAnswer(AnswerLimit) == InputWatch::Answer::Silent) {
            return {false, {}};
        }
    }
    QuietSoundBackEnd();
    if (QCoreApplication::instance()) {
        return {true, listInputsQuietly()};
    }
    // Qt Multimedia finds its back end through the application's plugin
    // paths: a core application for the time of the question, gone before
    // the program makes its own.
    static int argc = 1;
    static char name[] = "kronolux";
    static char *argv[] = {name, nullptr};
    const auto application = std::make_unique<QCoreApplication>(argc, argv);
    return {true, listInputsQuietly()};
}
