// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's way to the sound: whether a sound server answers, whether
// an input is there, a capture stream on one, and the time. The program's
// goes through Qt Multimedia and the sound server's own list of inputs
// (MakeSoundCapture); a test gives one of its own and moves its clock.
#pragma once

#include "platform/input/sound/sample_format.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

class SoundCapture
{
public:
    virtual ~SoundCapture() = default;

    enum class Server
    {
        Asking,  // no answer yet
        Answers, // or cannot be asked, where Qt's list is all there is
        Silent   // no sound server answers
    };
    virtual Server ServerState() = 0;
    // Asks once more where no server answered: one that starts after the
    // program is then found.
    virtual void AskServerAgain() = 0;

    struct Stream
    {
        QIODevice *io = nullptr; // the samples; the capture's, until Close
        SampleLayout layout;
        int sampleRate = 48000;
        QByteArray id;       // the sound server's name of the input
        QString description; // what a desktop's sound settings call it
    };
    // Opens a capture stream on the input of that name (empty: the default
    // input); nothing where there is no such input or it does not open.
    virtual std::optional<Stream> Open(const QString &wanted) = 0;
    virtual void Close() = 0;
    // Whether the input of that name is still there.
    virtual bool Has(const QByteArray &id) = 0;
    // Milliseconds on a steady clock.
    virtual qint64 NowMs() const = 0;

    // Set by the listener: the open stream ended with an error; the inputs
    // came or went.
    std::function<void()> streamFailed;
    std::function<void()> inputsChanged;
};

// Qt Multimedia, which is not touched before a sound server answers: Qt
// asks the server once, and an answer missed then would be missed for good.
std::unique_ptr<SoundCapture> MakeSoundCapture();
