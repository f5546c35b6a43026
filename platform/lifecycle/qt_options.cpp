// SPDX-License-Identifier: GPL-3.0-or-later
// The table of Qt 6.4's options. Qt takes "--name" for "-name" as well; a
// few also come as one argument with '=' (-style=fusion). An option that
// takes a value swallows the next argument whatever it reads like, so
// "-qwindowtitle --help" is a title, not a call for help.
#include "platform/lifecycle/qt_options.h"

using namespace Qt::StringLiterals;

namespace {

struct QtOption
{
    QLatin1StringView name;
    bool takesValue;
};
constexpr QtOption qtOptions[] = {
    // The application object.
    {"platform"_L1, true},
    {"platformpluginpath"_L1, true},
    {"platformtheme"_L1, true},
    {"plugin"_L1, true},
    {"qwindowgeometry"_L1, true},
    {"qwindowicon"_L1, true},
    {"qwindowtitle"_L1, true},
    {"session"_L1, true},
    {"style"_L1, true},
    {"stylesheet"_L1, true},
    {"qmljsdebugger"_L1, true},
    {"reverse"_L1, false},
    {"widgetcount"_L1, false},
    {"testability"_L1, false},
    // Taken and ignored by the widgets, left from older versions.
    {"qdevel"_L1, false},
    {"qdebug"_L1, false},
    // X11: read by the application object where xcb is the platform.
    {"geometry"_L1, true},
    {"title"_L1, true},
    {"icon"_L1, true},
    // The xcb platform.
    {"display"_L1, true},
    {"name"_L1, true},
    {"visual"_L1, true},
    {"nograb"_L1, false},
    {"dograb"_L1, false},
};
constexpr QLatin1StringView qtOptionsWithEquals[] = {"style"_L1, "stylesheet"_L1, "qmljsdebugger"_L1};

} // namespace

ArgumentSplit SplitQtArguments(const QStringList &arguments)
{
    ArgumentSplit split;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(u'-')) {
            split.others.append(argument);
            continue;
        }
        const QStringView name = QStringView(argument).sliced(argument.startsWith(u"--"_s) ? 2 : 1);
        bool known = false;
        if (const qsizetype equals = name.indexOf(u'='); equals >= 0) {
            for (const QLatin1StringView option : qtOptionsWithEquals) {
                if (name.first(equals) == option) {
                    split.qtOptions.push_back({option, name.sliced(equals + 1).toString()});
                    known = true;
                    break;
                }
            }
        } else {
            for (const QtOption &option : qtOptions) {
                if (name != option.name) {
                    continue;
                }
                known = true;
                if (!option.takesValue) {
                    split.qtOptions.push_back({option.name, QString()});
                } else if (i + 1 < arguments.size()) {
                    split.qtOptions.push_back({option.name, arguments.at(++i)});
                } else {
                    split.lastOptionWithoutValue = argument;
                }
                break;
            }
        }
        if (!known) {
            split.others.append(argument);
        }
    }
    return split;
}

QString QtOptionValue(const ArgumentSplit &split, QStringView name)
{
    for (auto it = split.qtOptions.rbegin(); it != split.qtOptions.rend(); ++it) {
        if (it->name == name && !it->value.isNull()) {
            return it->value;
        }
    }
    return {};
}

QStringList ArgumentsOf(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        if (argv[i]) {
            arguments.append(QString::fromLocal8Bit(argv[i]));
        }
    }
    return arguments;
}
