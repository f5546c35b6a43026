// SPDX-License-Identifier: GPL-3.0-or-later
// The message handler that ends the program when its compositor is gone: a
// table of Qt's lines, the desktop's request to reconnect and the Qt version,
// each row either passed on as it came or ending the process with 1. The end
// is a recorder here; the handler chains on a recorder of what it passes on.
#include "platform/lifecycle/display_loss.h"

#include <QByteArray>
#include <QScopeGuard>
#include <QTest>
#include <QVersionNumber>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr char Reconnect[] = "QT_WAYLAND_RECONNECT";

struct Passed
{
    QtMsgType type;
    QString message;
};

std::optional<Passed> passed;
std::optional<int> endedWith;

void recordPassed(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    passed = Passed{type, message};
}

void recordEnd(int status)
{
    endedWith = status;
}

void emitAt(QtMsgType type, const QString &line)
{
    const QMessageLogger logger("qwaylanddisplay.cpp", 1, "checkWaylandError");
    switch (type) {
    case QtDebugMsg:
        logger.debug("%s", qUtf8Printable(line));
        break;
    case QtInfoMsg:
        logger.info("%s", qUtf8Printable(line));
        break;
    default:
        logger.warning("%s", qUtf8Printable(line));
        break;
    }
}

} // namespace

class DisplayLossTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linePassesOnOrEnds_data();
    void linePassesOnOrEnds();
};

void DisplayLossTest::linePassesOnOrEnds_data()
{
    // The level and the words of a line, QT_WAYLAND_RECONNECT (a null value
    // for none), the Qt the program runs on, and the status it ends with (0
    // where the line only passes on).
    QTest::addColumn<QtMsgType>("type");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("reconnect");
    QTest::addColumn<QString>("qt");
    QTest::addColumn<int>("status");

    const QString broke = u"The Wayland connection broke. Did the Wayland compositor die?"_s;
    const QString fatal = u"The Wayland connection experienced a fatal error: Protocol error"_s;
    const QByteArray unset;

    QTest::newRow("broke, no reconnect, Qt 6.8") << QtWarningMsg << broke << unset << u"6.8.2"_s << 1;
    QTest::newRow("broke, no reconnect, Qt 6.4") << QtWarningMsg << broke << unset << u"6.4.2"_s << 1;
    QTest::newRow("broke, reconnect, Qt 6.8") << QtWarningMsg << broke << "1"_ba << u"6.8.2"_s << 0;
    QTest::newRow("broke, reconnect, Qt 6.6.0") << QtWarningMsg << broke << "1"_ba << u"6.6.0"_s << 0;
    QTest::newRow("broke, reconnect, Qt 6.11") << QtWarningMsg << broke << "1"_ba << u"6.11.0"_s << 0;
    // Qt asks only whether the variable is there, whatever it holds.
    QTest::newRow("broke, reconnect empty, Qt 6.8") << QtWarningMsg << broke << ""_ba << u"6.8.2"_s << 0;
    QTest::newRow("broke, reconnect 0, Qt 6.8") << QtWarningMsg << broke << "0"_ba << u"6.8.2"_s << 0;
    // Before 6.6 Qt never connects again.
    QTest::newRow("broke, reconnect, Qt 6.5") << QtWarningMsg << broke << "1"_ba << u"6.5.3"_s << 1;
    QTest::newRow("broke, reconnect, Qt 6.4") << QtWarningMsg << broke << "1"_ba << u"6.4.2"_s << 1;
    // Nor is a break found while Qt waits for the compositor (Qt 6.8).
    QTest::newRow("broke while waiting, reconnect, Qt 6.8")
        << QtWarningMsg << u"The Wayland connection broke during blocking read event. Did the Wayland compositor die?"_s
        << "1"_ba << u"6.8.2"_s << 1;
    // A fatal protocol error is never retried.
    QTest::newRow("fatal error, reconnect, Qt 6.8") << QtWarningMsg << fatal << "1"_ba << u"6.8.2"_s << 1;
    QTest::newRow("fatal error, no reconnect, Qt 6.4") << QtWarningMsg << fatal << unset << u"6.4.2"_s << 1;
    // Qt's line is a warning; the same words at another level are not Qt's.
    QTest::newRow("broke, told as info") << QtInfoMsg << broke << unset << u"6.8.2"_s << 0;
    QTest::newRow("fatal error, told as debug") << QtDebugMsg << fatal << unset << u"6.8.2"_s << 0;
    // X11: Qt ends by itself.
    QTest::newRow("X11 broke") << QtWarningMsg << u"The X11 connection broke (error 1). Did the X11 server die?"_s
                               << unset << u"6.8.2"_s << 0;
    QTest::newRow("another warning") << QtWarningMsg << u"QWidget::repaint: Recursive repaint detected"_s << unset
                                     << u"6.8.2"_s << 0;
}

void DisplayLossTest::linePassesOnOrEnds()
{
    QFETCH(QtMsgType, type);
    QFETCH(QString, line);
    QFETCH(QByteArray, reconnect);
    QFETCH(QString, qt);
    QFETCH(int, status);

    const bool wasSet = qEnvironmentVariableIsSet(Reconnect);
    const QByteArray was = qgetenv(Reconnect);
    if (reconnect.isNull()) {
        qunsetenv(Reconnect);
    } else {
        qputenv(Reconnect, reconnect);
    }
    passed.reset();
    endedWith.reset();
    const QtMessageHandler testHandler = qInstallMessageHandler(recordPassed);
    InstallDisplayLossHandler(QtReconnectsToCompositor(QVersionNumber::fromString(qt)), recordEnd);
    const auto restore = qScopeGuard([&] {
        qInstallMessageHandler(testHandler);
        if (wasSet) {
            qputenv(Reconnect, was);
        } else {
            qunsetenv(Reconnect);
        }
    });

    emitAt(type, line);

    // Every line goes on, at its own level, before anything ends.
    QVERIFY(passed.has_value());
    QCOMPARE(passed->type, type);
    QCOMPARE(passed->message, line);
    QCOMPARE(endedWith.value_or(0), status);
}

QTEST_MAIN(DisplayLossTest)
#include "display_loss_test.moc"
