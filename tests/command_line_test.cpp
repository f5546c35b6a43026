// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: the program's own options are answered, Qt's own pass
// through untouched (a session manager restarts the program with -session),
// and anything else is a usage error with status 2.
#include "platform/lifecycle/command_line.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Feeds argument lists to ReadCommandLine and checks the reply it hands back: whether to open the
// window, the exit status, the texts for the two output streams and the chosen sound input. The
// sound inputs come from a callable passed as the third argument, so the tests can play a machine
// with two inputs, with none, or with no sound server, and can count how often it is asked. Three
// of the tests are driven by tables, with each _data slot supplying the rows for the slot it is
// named after.
class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reply_data();
    void reply();
    void versionNamesProgramAndVersion();
    void soundInputs_data();
    void soundInputs();
    void noSoundServer_data();
    void noSoundServer();
    void inputsAskedOnlyWhenNeeded();
};

namespace {

// The pretend machine's inputs, each with the server's name, the description and whether it is the
// default. The names and descriptions are repeated as expected values in soundInputs_data, so
// change both together.
InputNames twoInputs()
{
    return {{{u"alsa_input.pci-0000_00_1f.3.analog-stereo"_s, u"Built-in Audio Analog Stereo"_s, true},
             {u"alsa_input.usb-C-Media_USB_Audio_Device-00.mono-fallback"_s, u"USB Audio Device Mono"_s, false}}};
}

} // namespace

void CommandLineTest::reply_data()
{
    // Each row streams its values in the order of these columns, and the types have to match them
    // exactly; reply() fetches them by the same names.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("openWindow");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("output"); // a part of the standard output; empty: none
    QTest::addColumn<QString>("error");  // a part of the standard error; empty: none

    const QString usage = u"Usage: kronolux"_s;
    const QString version = u"kronolux 1.2.3\n"_s;
    QTest::newRow("no arguments") << QStringList() << true << 0 << QString() << QString();
    QTest::newRow("--help") << QStringList{u"--help"_s} << false << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << false << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << false << 0 << version << QString();
    QTest::newRow("help after a Qt option")
        << QStringList{u"-platform"_s, u"xcb"_s, u"--help"_s} << false << 0 << usage << QString();
    // The option before it takes --help as its value, so the window opens. Searching the whole
    // list for --help would print the usage here instead.
    QTest::newRow("Qt option's value that reads like --help")
        << QStringList{u"-qwindowtitle"_s, u"--help"_s} << true << 0 << QString() << QString();
    // Values such as wayland, :1 and fusion must be consumed together with their option. Left
    // over, they would be refused as unexpected arguments, as times.txt is further down.
    QTest::newRow("Qt's options") << QStringList{u"-platform"_s,    u"wayland"_s,
                                                 u"-display"_s,     u":1"_s,
                                                 u"-session"_s,     u"10d2_1"_s,
                                                 u"-reverse"_s,     u"--style"_s,
                                                 u"fusion"_s,       u"-style=fusion"_s,
                                                 u"-name"_s,        u"kx"_s,
                                                 u"-widgetcount"_s, u"-qmljsdebugger=port:1234"_s}
                                  << true << 0 << QString() << QString();
    QTest::newRow("the xcb platform's options")
        << QStringList{u"-nograb"_s, u"-dograb"_s, u"-visual"_s, u"0x21"_s, u"--name"_s, u"kx"_s} << true << 0
        << QString() << QString();
    QTest::newRow("X11 names of Qt's window options")
        << QStringList{u"-geometry"_s, u"+10+10"_s, u"-title"_s, u"Timer"_s, u"-icon"_s, u"kx.png"_s} << true << 0
        << QString() << QString();
    QTest::newRow("options the widgets take and ignore")
        << QStringList{u"-qdevel"_s, u"-qdebug"_s, u"-testability"_s} << true << 0 << QString() << QString();
    // The port is accepted in both forms: joined with '=' as in the row of Qt's options above, or
    // as a separate argument as here.
    QTest::newRow("debugger's port as the next argument")
        << QStringList{u"-qmljsdebugger"_s, u"port:1234"_s} << true << 0 << QString() << QString();
    QTest::newRow("Qt's option with two dashes")
        << QStringList{u"--platform"_s, u"offscreen"_s} << true << 0 << QString() << QString();
    // This row holds the whole message, with the hint on its second line; several of the rows
    // after it give only the part that tells them apart.
    QTest::newRow("unknown long option")
        << QStringList{u"--fullscreen"_s} << false << 2 << QString()
        << u"kronolux: unknown option '--fullscreen'\nTry 'kronolux --help' for more information.\n"_s;
    QTest::newRow("unknown short option")
        << QStringList{u"-x"_s} << false << 2 << QString() << u"unknown option '-x'"_s;
    // The '=' form is accepted option by option: -style=fusion passes above, while
    // -platform=wayland is unknown as a whole and ends with status 2.
    QTest::newRow("Qt option that takes no '='")
        << QStringList{u"-platform=wayland"_s} << false << 2 << QString() << u"unknown option '-platform=wayland'"_s;
    // Arguments are judged from left to right, so the unknown option ends the reading before
    // --help is reached. The last row shows the opposite order, where --help comes first and the
    // incomplete -display after it does no harm.
    QTest::newRow("unknown option before --help")
        << QStringList{u"--bogus"_s, u"--help"_s} << false << 2 << QString() << u"unknown option '--bogus'"_s;
    QTest::newRow("file") << QStringList{u"times.txt"_s} << false << 2 << QString()
                          << u"kronolux: unexpected argument 'times.txt'\n"_s;
    QTest::newRow("--stackmat with an empty name after it")
        << QStringList{u"--stackmat"_s, QString()} << false << 2 << QString()
        << u"option '--stackmat' needs the name of a sound input after it, or none"_s;
    // -reverse stands alone and takes no value, so the fault is told of -session, which has
    // nothing after it.
    QTest::newRow("Qt option without its value")
        << QStringList{u"-reverse"_s, u"-session"_s} << false << 2 << QString() << u"option '-session' needs a value"_s;
    QTest::newRow("xcb option without its value")
        << QStringList{u"-nograb"_s, u"-visual"_s} << false << 2 << QString() << u"option '-visual' needs a value"_s;
    QTest::newRow("help before a Qt option without its value")
        << QStringList{u"--help"_s, u"-display"_s} << false << 0 << usage << QString();
}

void CommandLineTest::reply()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, openWindow);
    QFETCH(int, exitStatus);
    QFETCH(QString, output);
    QFETCH(QString, error);

    // No lister is passed, since no row of this table gets as far as looking up a sound input. The
    // version is a fixed text, so the expected output does not change with a release.
    const CommandLineReply reply = ReadCommandLine(arguments, u"1.2.3"_s);
    QCOMPARE(reply.openWindow, openWindow);
    QCOMPARE(reply.exitStatus, exitStatus);
    // An empty expectation needs its own branch, because contains() is true for an empty string
    // and would let any output pass. QVERIFY2 prints the actual text when a check fails.
    if (output.isEmpty()) {
        QVERIFY2(reply.standardOutput.isEmpty(), qPrintable(reply.standardOutput));
    } else {
        QVERIFY2(reply.standardOutput.contains(output), qPrintable(reply.standardOutput));
    }
    if (error.isEmpty()) {
        QVERIFY2(reply.standardError.isEmpty(), qPrintable(reply.standardError));
    } else {
        QVERIFY2(reply.standardError.contains(error), qPrintable(reply.standardError));
    }
}

void CommandLineTest::versionNamesProgramAndVersion()
{
    // Splitting into lines makes both checks exact: the first line must be the name and version
    // alone, and the list's contains() matches a whole line, not a part of one.
    const QStringList lines = ReadCommandLine({u"--version"_s}, u"1.2.3"_s).standardOutput.split(u'\n');
    QCOMPARE(lines.first(), u"kronolux 1.2.3"_s);
    QVERIFY(lines.contains(u"License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>."_s));
}

// The competition timer's options: which input --stackmat chooses, what
// --list-inputs prints, and an input that is not there.
void CommandLineTest::soundInputs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("haveInputs");
    QTest::addColumn<bool>("openWindow");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<bool>("stackmat");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    const QString builtIn = u"alsa_input.pci-0000_00_1f.3.analog-stereo"_s;
    const QString usb = u"alsa_input.usb-C-Media_USB_Audio_Device-00.mono-fallback"_s;
    // One line for each input, with tabs between the fields, and a third field only on the default
    // input. soundInputs() compares standard output as a whole, so tabs and line ends count.
    const QString listing =
        builtIn + u"\tBuilt-in Audio Analog Stereo\t(default)\n"_s + usb + u"\tUSB Audio Device Mono\n"_s;
    QTest::newRow("no option: no timer") << QStringList() << true << true << 0 << false << QString() << QString()
                                         << QString();
    QTest::newRow("--stackmat: the default input")
        << QStringList{u"--stackmat"_s} << true << true << 0 << true << QString() << QString() << QString();
    // Without a name there is nothing to look up, so an empty list of inputs is no error: the
    // window opens with the timer on and no input named.
    QTest::newRow("--stackmat with no inputs yet: waits for one")
        << QStringList{u"--stackmat"_s} << false << true << 0 << true << QString() << QString() << QString();
    QTest::newRow("by the server's name")
        << QStringList{u"--stackmat="_s + usb} << true << true << 0 << true << usb << QString() << QString();
    // The description is only another way to find the input; the reply carries the server's name
    // for it.
    QTest::newRow("by the description") << QStringList{u"--stackmat=USB Audio Device Mono"_s} << true << true << 0
                                        << true << usb << QString() << QString();
    QTest::newRow("beside Qt's options") << QStringList{u"-platform"_s, u"xcb"_s, u"--stackmat="_s + builtIn} << true
                                         << true << 0 << true << builtIn << QString() << QString();
    QTest::newRow("--stackmat NAME, as --stackmat=NAME")
        << QStringList{u"--stackmat"_s, usb} << true << true << 0 << true << usb << QString() << QString();
    QTest::newRow("--stackmat DESCRIPTION") << QStringList{u"--stackmat"_s, u"USB Audio Device Mono"_s} << true << true
                                            << 0 << true << usb << QString() << QString();
    QTest::newRow("--stackmat NAME beside Qt's options")
        << QStringList{u"-platform"_s, u"xcb"_s, u"--stackmat"_s, usb, u"-display"_s, u":1"_s} << true << true << 0
        << true << usb << QString() << QString();
    // The argument after --stackmat starts with a dash, so it is read as an option of its own and
    // not as the input's name. The next row shows the same with a second --stackmat.
    QTest::newRow("--stackmat before a Qt option: the default input")
        << QStringList{u"--stackmat"_s, u"-platform"_s, u"xcb"_s} << true << true << 0 << true << QString() << QString()
        << QString();
    QTest::newRow("--stackmat before an option of ours: the default input")
        << QStringList{u"--stackmat"_s, u"--stackmat"_s} << true << true << 0 << true << QString() << QString()
        << QString();
    QTest::newRow("--stackmat with an unknown NAME: the inputs are listed")
        << QStringList{u"--stackmat"_s, u"usb"_s} << true << false << 2 << false << QString() << QString()
        << u"kronolux: there is no sound input 'usb'; the sound inputs are:\n"_s;
    // The later plain --stackmat clears the name given before it, so the reply has the timer on
    // with an empty input, meaning the default one.
    QTest::newRow("the last one counts") << QStringList{u"--stackmat="_s + usb, u"--stackmat"_s} << true << true << 0
                                         << true << QString() << QString() << QString();
    // Inside the error message each listed input is indented by two spaces, unlike the plain
    // listing that --list-inputs prints.
    QTest::newRow("unknown input: the inputs are listed")
        << QStringList{u"--stackmat=usb"_s} << true << false << 2 << false << QString() << QString()
        << u"kronolux: there is no sound input 'usb'; the sound inputs are:\n  "_s + builtIn +
               u"\tBuilt-in Audio Analog Stereo\t(default)\n  "_s + usb + u"\tUSB Audio Device Mono\n"_s;
    QTest::newRow("unknown input, none at all")
        << QStringList{u"--stackmat=usb"_s} << false << false << 2 << false << QString() << QString()
        << u"kronolux: there is no sound input 'usb'; there is no sound input at all\n"_s;
    QTest::newRow("no name after =") << QStringList{u"--stackmat="_s} << true << false << 2 << false << QString()
                                     << QString() << u"option '--stackmat=' needs the name of a sound input"_s;
    // The name usb matches no input, yet the complaint is about --bogus: names are looked up only
    // after all the arguments have been read.
    QTest::newRow("an unknown option is told first")
        << QStringList{u"--stackmat=usb"_s, u"--bogus"_s} << true << false << 2 << false << QString() << QString()
        << u"unknown option '--bogus'"_s;
    QTest::newRow("--list-inputs") << QStringList{u"--list-inputs"_s} << true << false << 0 << false << QString()
                                   << listing << QString();
    // The listing wins over the unknown name usb and ends with status 0, so someone who got the
    // name wrong can still see the right ones.
    QTest::newRow("--list-inputs after --stackmat") << QStringList{u"--stackmat=usb"_s, u"--list-inputs"_s} << true
                                                    << false << 0 << false << QString() << listing << QString();
    // Having no inputs is not a failure, so the status stays 0, but the notice goes to standard
    // error and leaves standard output empty for a program that reads it.
    QTest::newRow("--list-inputs with none") << QStringList{u"--list-inputs"_s} << false << false << 0 << false
                                             << QString() << QString() << u"kronolux: there is no sound input\n"_s;
}

void CommandLineTest::soundInputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, haveInputs);
    QFETCH(bool, openWindow);
    QFETCH(int, exitStatus);
    QFETCH(bool, stackmat);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, error);

    // InputNames() stands for a server that answers but has no inputs, which gives other messages
    // than the silent server in noSoundServer().
    const CommandLineReply reply =
        ReadCommandLine(arguments, u"1.2.3"_s, [&] { return haveInputs ? twoInputs() : InputNames(); });
    QCOMPARE(reply.openWindow, openWindow);
    QCOMPARE(reply.exitStatus, exitStatus);
    // Rows that end with an error or a listing expect false and an empty name here, even when
    // --stackmat was among the arguments.
    QCOMPARE(reply.stackmat, stackmat);
    QCOMPARE(reply.stackmatInput, input);
    QCOMPARE(reply.standardOutput, output);
    if (error.isEmpty()) {
        QCOMPARE(reply.standardError, QString());
    } else {
        QVERIFY2(reply.standardError.contains(error), qPrintable(reply.standardError));
    }
}

// No sound server answers: the options that need the inputs say so, and
// end with their own status; the plain --stackmat waits for a server.
void CommandLineTest::noSoundServer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("openWindow");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("error");

    // Shared tail of the messages. It includes the line end because noSoundServer() compares
    // standard error as a whole, not by a part.
    const QString noServer = u"no sound server answers (PulseAudio, or PipeWire with pipewire-pulse); start one, "
                             u"or log in to a desktop session that runs one\n"_s;
    QTest::newRow("--list-inputs") << QStringList{u"--list-inputs"_s} << false << 3 << u"kronolux: "_s + noServer;
    QTest::newRow("--stackmat=INPUT") << QStringList{u"--stackmat=usb"_s} << false << 3
                                      << u"kronolux: there is no sound input 'usb': "_s + noServer;
    QTest::newRow("--stackmat INPUT") << QStringList{u"--stackmat"_s, u"usb"_s} << false << 3
                                      << u"kronolux: there is no sound input 'usb': "_s + noServer;
    QTest::newRow("--stackmat: waits for one") << QStringList{u"--stackmat"_s} << true << 0 << QString();
}

void CommandLineTest::noSoundServer()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, openWindow);
    QFETCH(int, exitStatus);
    QFETCH(QString, error);

    // The lister itself returns normally; only serverAnswers tells a silent server from one
    // without inputs, since the list is empty in both cases.
    const CommandLineReply reply = ReadCommandLine(arguments, u"1.2.3"_s, [] {
        InputNames silent;
        silent.serverAnswers = false;
        return silent;
    });
    QCOMPARE(reply.openWindow, openWindow);
    QCOMPARE(reply.exitStatus, exitStatus);
    // Ties the plain 3 in the rows to the named constant: a row that opens no window must end with
    // NoSoundServerStatus, and one that opens it with 0.
    QCOMPARE(reply.exitStatus, openWindow ? 0 : NoSoundServerStatus);
    QCOMPARE(reply.standardOutput, QString());
    QCOMPARE(reply.standardError, error);
}

// Without an option that needs them, the sound server is never asked.
void CommandLineTest::inputsAskedOnlyWhenNeeded()
{
    int asked = 0;
    // Counts its calls through the captured reference and still returns real inputs, so a needless
    // question shows up in the count and not as a changed reply.
    const InputLister lister = [&] {
        ++asked;
        return twoInputs();
    };
    // The replies are ignored, as other tests check them. All five lists share one counter, so a
    // single call from any of them makes the comparison below fail.
    for (const QStringList &arguments : {QStringList(), QStringList{u"--stackmat"_s}, QStringList{u"--help"_s},
                                         QStringList{u"--version"_s}, QStringList{u"-display"_s, u":1"_s}}) {
        ReadCommandLine(arguments, u"1.2.3"_s, lister);
    }
    QCOMPARE(asked, 0);
}

// Supplies main() for this test program. The .moc file has to be included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
