// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own options; Qt's, as qt_options reads them, pass through.
#include "platform/lifecycle/command_line.h"

#include "platform/lifecycle/parent_console.h"
#include "platform/lifecycle/qt_options.h"

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString programName = u"kronolux"_s;

// The options and exit statuses are written out by hand: a change to the options ReadCommandLine
// accepts, to usageError's 2 or to NoSoundServerStatus has to be made in this text too.
QString helpText()
{
    return u"Usage: "_s + programName +
           u" [OPTION]\n"_s
           u"A timer for speed-solving the 3x3x3 cube: hold the space bar until the\n"_s
           u"signal turns green, release it to start, press it to stop and press it\n"_s
           u"again to accept the time.\n"_s
           u"\n"_s
           u"  -h, --help              show this help and exit\n"_s
           u"      --version           show the version and exit\n"_s
           u"      --stackmat[=INPUT]  follow a Stackmat-style competition timer wired to\n"_s
           u"                          the sound input INPUT (its name or description, as\n"_s
           u"                          --list-inputs shows them), or to the default input\n"_s
           u"      --list-inputs       list the sound inputs, one a line: the sound server's\n"_s
           u"                          name, a tab, the description, and a tab and\n"_s
           u"                          (default) on the default input\n"_s
           u"\n"_s
           u"Exit status: 0 when all went well, 2 for a wrong option or input, 3 when\n"_s
           u"--list-inputs or --stackmat=INPUT finds no sound server that answers.\n"_s
           u"\n"_s
           u"Qt's own options, such as -platform wayland or -display :1, are passed\n"_s
           u"on to Qt. The keys and buttons are described in kronolux(1).\n"_s;
}

QString versionText(const QString &version)
{
    return programName + u' ' + version + u'\n' +
           u"Copyright (C) 2026 The Kronolux developers\n"_s
           u"License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"_s
           u"This is free software: you are free to change and redistribute it.\n"_s
           u"There is NO WARRANTY, to the extent permitted by law.\n"_s;
}

// A reply that ends the program with its texts.
CommandLineReply ending(int exitStatus, const QString &output, const QString &error = {})
{
    CommandLineReply reply;
    reply.openWindow = false;
    reply.exitStatus = exitStatus;
    reply.standardOutput = output;
    reply.standardError = error;
    return reply;
}

// `message` comes without the program's name and without a line end; both are added here. Standard
// output stays empty, so a caller that reads it gets nothing from a wrong command line.
CommandLineReply usageError(const QString &message)
{
    CommandLineReply reply;
    reply.openWindow = false;
    reply.exitStatus = 2;
    reply.standardError =
        programName + u": "_s + message + u"\nTry '"_s + programName + u" --help' for more information.\n"_s;
    return reply;
}

// One input a line: its name, a tab, its description, and a mark on the
// default one.
QString inputLines(const QList<InputName> &inputs, const QString &indent)
{
    QString lines;
    for (const InputName &input : inputs) {
        // The indent is empty for --list-inputs, so the name starts the line and a script can
        // split it at the tabs; chooseInput passes two spaces to set the list off under its error
        // message.
        lines +=
            indent + input.name + u'\t' + input.description + (input.isDefault ? u"\t(default)"_s : QString()) + u'\n';
    }
    return lines;
}

InputNames inputsOf(const InputLister &inputs)
{
    return inputs ? inputs() : InputNames();
}

const QString noServer = u"no sound server answers (PulseAudio, or PipeWire with pipewire-pulse); "
                         u"start one, or log in to a desktop session that runs one\n"_s;

CommandLineReply listInputs(const InputLister &lister)
{
    const InputNames names = inputsOf(lister);
    // Looked at before the list: an empty list alone would read as a server that has no inputs,
    // which ends with 0 and not with NoSoundServerStatus.
    if (!names.serverAnswers) {
        return ending(NoSoundServerStatus, {}, programName + u": "_s + noServer);
    }
    // Having no inputs is still a success. The remark goes to standard error, so standard output
    // holds input lines or nothing.
    return ending(0, inputLines(names.inputs, {}),
                  names.inputs.isEmpty() ? programName + u": there is no sound input\n"_s : QString());
}

// The input named on the command line, by the sound server's name or by its
// description.
CommandLineReply chooseInput(const QString &wanted, const InputLister &lister)
{
    const InputNames names = inputsOf(lister);
    if (!names.serverAnswers) {
        return ending(NoSoundServerStatus, {},
                      programName + u": there is no sound input '"_s + wanted + u"': "_s + noServer);
    }
    const QList<InputName> &inputs = names.inputs;
    // Every name is tried before any description. With "Mic" wanted, an input named "Mic" wins
    // over an earlier one merely described as "Mic". The match is exact, case included; of two
    // inputs with the same description the first in the list is taken.
    for (const bool byName : {true, false}) {
        for (const InputName &input : inputs) {
            if ((byName ? input.name : input.description) == wanted) {
                CommandLineReply reply;
                reply.stackmat = true;
                // The server's name goes into the reply even when the description matched, because
                // `stackmatInput` is defined as that name.
                reply.stackmatInput = input.name;
                return reply;
            }
        }
    }
    return ending(2, {},
                  programName + u": there is no sound input '"_s + wanted + u"'"_s +
                      (inputs.isEmpty() ? u"; there is no sound input at all\n"_s
                                        : u"; the sound inputs are:\n"_s + inputLines(inputs, u"  "_s)));
}

} // namespace

// Arguments are taken in order and the first that ends the program decides: "--version --bogus"
// prints the version, "--bogus --version" ends with 2. --stackmat is only remembered, so a later
// one replaces it and a later --help still gets its answer.
CommandLineReply ReadCommandLine(const QStringList &arguments, const QString &version, const InputLister &inputs)
{
    const ArgumentSplit split = SplitQtArguments(arguments);
    const QString stackmatWithInput = u"--stackmat="_s;
    // Three states: no value when the option was not given, an empty string for the default input,
    // otherwise the wanted name or description.
    std::optional<QString> stackmat;
    for (qsizetype next = 0; next < split.others.size();) {
        const QString &argument = split.others.at(next++);
        if (argument == u"--help"_s || argument == u"-h"_s) {
            return ending(0, helpText());
        }
        if (argument == u"--version"_s) {
            return ending(0, versionText(version));
        }
        if (argument == u"--list-inputs"_s) {
            return listInputs(inputs);
        }
        if (argument == u"--stackmat"_s) {
            stackmat = QString();
            // "--stackmat NAME" means "--stackmat=NAME": the next argument,
            // if it is no option, names the input.
            if (next < split.others.size() && !split.others.at(next).startsWith(u'-')) {
                // Stepping `next` past the name keeps the loop from refusing it as an unexpected
                // argument. In "--stackmat mic --version" it goes from 1 to 2, and --version is
                // read next.
                stackmat = split.others.at(next++);
                // An empty argument does not start with '-', so it gets this far; let through, it
                // would pass for the default input.
                if (stackmat->isEmpty()) {
                    return usageError(u"option '--stackmat' needs the name of a sound input after it, or none"_s);
                }
            }
            continue;
        }
        if (argument.startsWith(stackmatWithInput)) {
            stackmat = argument.mid(stackmatWithInput.size());
            if (stackmat->isEmpty()) {
                return usageError(u"option '--stackmat=' needs the name of a sound input"_s);
            }
            continue;
        }
        if (argument.startsWith(u'-')) {
            return usageError(u"unknown option '"_s + argument + u"'"_s);
        }
        // What has no leading '-' ends here, an empty argument included; a lone "-" was already
        // refused as an unknown option.
        return usageError(u"unexpected argument '"_s + argument + u"'"_s);
    }
    // Checked after the loop, so --help or --version is answered even beside a Qt option that
    // lacks its value.
    if (!split.lastOptionWithoutValue.isNull()) {
        return usageError(u"option '"_s + split.lastOptionWithoutValue + u"' needs a value"_s);
    }
    // The lister runs only now, when all arguments have proved valid, and once, for the last
    // --stackmat given.
    if (stackmat && !stackmat->isEmpty()) {
        return chooseInput(*stackmat, inputs);
    }
    CommandLineReply reply;
    reply.stackmat = stackmat.has_value();
    return reply;
}

CommandLineReply AnswerCommandLine(int argc, const char *const *argv, const char *version, const InputLister &inputs)
{
    const CommandLineReply reply = ReadCommandLine(ArgumentsOf(argc, argv), QString::fromLatin1(version), inputs);
    // The console has to be reached before the first write below. A reply without texts, as when
    // the window simply opens, leaves it alone.
    if (!reply.standardOutput.isEmpty() || !reply.standardError.isEmpty()) {
        ReachParentConsole();
    }
    std::fputs(reply.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(reply.standardError.toLocal8Bit().constData(), stderr);
    std::fflush(stdout);
    return reply;
}
