// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs through Qt Multimedia's list of devices.
#include "platform/input/sound/sound_inputs.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMediaDevices>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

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

} // namespace

void QuietSoundBackEnd()
{
    QLoggingCategory::setFilterRules(u"qt.multimedia.ffmpeg.info=false\nqt.multimedia.ffmpeg.debug=false"_s);
}

QList<SoundInput> SoundInputs()
{
    QuietSoundBackEnd();
    if (QCoreApplication::instance()) {
        return listInputs();
    }
    // Qt Multimedia finds its back end through the application's plugin
    // paths: a core application for the time of the question, gone before
    // the program makes its own.
    static int argc = 1;
    static char name[] = "kronolux";
    static char *argv[] = {name, nullptr};
    const auto application = std::make_unique<QCoreApplication>(argc, argv);
    return listInputs();
}
