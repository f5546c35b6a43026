// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the sound server's list of inputs, asked of the server itself and
// kept up to date as inputs come and go. Qt's own list of devices can lag
// behind the server (Qt 6.8 keeps listing an input that was unplugged, and
// the server moves the stream to another input meanwhile), so whether the
// chosen input is still there is asked here.
#pragma once

#include <QByteArray>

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

    // Whether the server has an input of that name now; nothing where the
    // server cannot be asked (not reached yet, gone, or a system without
    // such a server), and the caller goes by what Qt says.
    std::optional<bool> Has(const QByteArray &name) const;

private:
    struct Server;
    std::unique_ptr<Server> d;
};
