// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the sound server's list of inputs, asked of the server itself and
// kept up to date as inputs come and go. Qt's own list of devices can lag
// behind the server (Qt 6.8 keeps listing an input that was unplugged, and
// the server moves the stream to another input meanwhile), so whether the
// chosen input is still there is asked here. It also says whether a sound
// server answers at all, and asks again on request: Qt Multimedia asks only
// once, so it is left alone until a server answers.
#pragma once

#include <QByteArray>

#include <chrono>
#include <memory>
#include <optional>

class InputWatch
{
public:
    // Starts asking in the background; never waits for the server.
    InputWatch();
    ~InputWatch();
    InputWatch(const InputWatch &) = delete;
    InputWatch &operator=(const InputWatch &) = delete;

    enum class Answer
    {
        CannotAsk, // a system without such a server's client library
        Asking,
        Answers, // connected, and its list of inputs is known
        Silent   // no server answered, or the one there went away
    };
    Answer State() const;
    // Waits at most `limit` for an answer other than Asking.
    Answer WaitForAnswer(std::chrono::milliseconds limit) const;
    // Connects again where the server is Silent; does nothing otherwise.
    void AskAgain();

    // Whether the server has an input of that name now; nothing where the
    // server cannot be asked (not reached yet, gone, or a system without
    // such a server), and the caller goes by what Qt says.
    std::optional<bool> Has(const QByteArray &name) const;

private:
    struct Server;
    std::unique_ptr<Server> d;
};
