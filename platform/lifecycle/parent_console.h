// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's own texts (--help, --version, --list-inputs and the
// command line's errors) go before any window opens.
#pragma once

// A Windows program with windows has no console of its own: where its
// standard output or error leads nowhere, they are joined to the console of
// the program that started it (cmd.exe, PowerShell), if it has one. Output
// sent to a file or a pipe stays there. Elsewhere the standard streams are
// the terminal's already, and this does nothing.
void ReachParentConsole();
