// SPDX-License-Identifier: GPL-3.0-or-later
// Listens for a Stackmat-style timer on a sound input: the samples go through
// the decoder and the trust layer on the user-interface thread, and what they
// let through comes out as signals there. Nothing is opened until Listen is
// called; everything is closed when the listener goes. An input that
// disappears (a USB sound card pulled out) is reported, and listening goes
// on when it comes back; a sound server that starts after the program is
// used once it answers.
#pragma once

#include "platform/input/sound/sound_capture.h"
#include "stopwatch/stackmat/stackmat_decoder.h"

#include <QObject>
#include <QString>

#include <memory>

class StackmatListener : public QObject
{
    Q_OBJECT

public:
    // The capture is Qt Multimedia's (MakeSoundCapture) unless one is given.
    explicit StackmatListener(QObject *parent = nullptr, std::unique_ptr<SoundCapture> capture = {});
    ~StackmatListener() override;
    Q_DISABLE_COPY_MOVE(StackmatListener)

    // Starts listening on the input of that name (the sound server's name),
    // or on the default input when the name is empty. Once the event loop
    // runs, inputFound says when samples come, and inputLost says where
    // there is no such input yet or no sound server; listening begins when
    // one appears.
    void Listen(const QString &inputName);

    // Looks at the input as the listener's own watch does four times a
    // second: opens it where it is there and not yet open, tells it gone
    // where it went or its stream stalled.
    void CheckInput();

Q_SIGNALS:
    // A packet that passed its checksum and fits what the timer sent before
    // it (stopwatch/stackmat/stackmat_trust.h): a status the packet before
    // said too, a running time the timer can have reached.
    void packetHeard(const stackmat::Packet &packet);
    // The timer's signal came, or has been missing for half a second (timer
    // off, cable out, input gone).
    void signalChanged(bool present);
    // The input cannot be heard: a sentence for the solver.
    void inputLost(const QString &message);
    // Samples come from the input (its description), at the start or after
    // it was lost.
    void inputFound(const QString &description);

private:
    struct Listening;
    std::unique_ptr<Listening> d;
};
