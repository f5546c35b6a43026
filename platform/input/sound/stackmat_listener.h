// SPDX-License-Identifier: GPL-3.0-or-later
// Listens for a Stackmat-style timer on a sound input: the samples go through
// the decoder and the trust layer on the user-interface thread, and what they
// let through comes out as signals there. Nothing is opened until Listen is
// called; everything is closed when the listener goes. An input that
// disappears (a USB sound card pulled out) is reported, and listening goes
// on when it comes back.
#pragma once

#include "stopwatch/stackmat/stackmat_decoder.h"

#include <QObject>
#include <QString>

#include <memory>

class StackmatListener : public QObject
{
    Q_OBJECT

public:
    explicit StackmatListener(QObject *parent = nullptr);
    ~StackmatListener() override;
    Q_DISABLE_COPY_MOVE(StackmatListener)

    // Starts listening on the input of that name (the sound server's name),
    // or on the default input when the name is empty. Where there is no such
    // input yet, inputLost says so once the event loop runs, and listening
    // begins when one appears.
    void Listen(const QString &inputName);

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

private:
    struct Listening;
    std::unique_ptr<Listening> d;
};
