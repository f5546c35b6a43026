// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and the keyboard focus: the window opens with its scramble in
// place and the keys on BTN_START; a click on bare background gives them
// back, a click on anything else does not; ALG, reached with Tab, makes a new
// scramble. The clock font is looked for beside the executable only, which a
// copy of this test run from another folder shows.
#include "form_fixture.h"
#include "platform/controls/font_table.h"

#include "scramble_checks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;
using scramble_checks::scrambleFrom;
using widget_helpers::controlOf;

namespace {

// The family name as the font database lists it, which need not resemble the name of the font's
// file.
const QString digitalFace = u"Digital Readout Upright"_s;
// Set in the environment of a copy of this test that only starts the window.
const char *const childMode = "KX_STARTUP_CHILD";

// The focus can sit on a widget inside a control, such as the viewport of the list, so tests
// compare the control that controlOf finds for it rather than the focus widget itself.
QWidget *focusedControl(const TForm1 &form)
{
    return controlOf(form, QApplication::focusWidget());
}

// A shown, active window, as the solver first sees it.
bool showWindow(TForm1 &form)
{
    form.Show();
    // Waits for activation, not just for the window to appear: the tests send their keys to
    // QApplication::focusWidget(), which is null while no window of the program has the focus.
    // Returns false when the wait times out.
    return QTest::qWaitForWindowActive(&form);
}

// What the form looks like at the moment it is first shown.
class FirstShow : public QObject
{
public:
    // Must be made before the form is shown, or the first Show event is missed. The form is
    // watched, not owned, and has to outlive its use here.
    explicit FirstShow(TForm1 *form) : form(form) { form->installEventFilter(this); }

    bool seen = false;
    QString scramble;
    // The bounds of the minutes label, which the opening test uses as its sign that the clock font
    // was in place.
    QRect minutes;

protected:
    // A filter sees the event before the form does, so what is copied here was set before the form
    // handled its own Show event. Later shows are ignored, because seen is already set.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == form && event->type() == QEvent::Show && !seen) {
            seen = true;
            scramble = form->LB_ZUEGE->Caption();
            minutes = form->LB_MINUTEN->BoundsRect();
        }
        // False lets the event go on to the form; true would swallow it.
        return false;
    }

private:
    TForm1 *form;
};

// The copy of the test: starts the window and says what it found.
int runChild()
{
    // The lines written below must keep the wording and order of the text that
    // fontOnlyBesideExecutable() expects. Booleans come out as 0 or 1. Failures show in that
    // report and not in the exit code, which is 0 whatever was found; the stream is flushed when
    // it goes out of scope on return.
    FormFixture fixture;
    TForm1 &form = fixture.window();
    const bool active = showWindow(form);
    QTextStream out(stdout);
    out << "active " << active << '\n';
    out << "face " << QFontDatabase::families().contains(digitalFace) << '\n';
    out << "scramble " << form.LB_ZUEGE->Caption().size() << '\n';
    out << "boxes " << fixture.boxes.size() << '\n';
    out << "focus " << (focusedControl(form) == form.BTN_START) << '\n';
    return 0;
}

} // namespace

// Most tests build a form, show it and follow the focus from there, moving it by mouse clicks or
// Tab and then checking whether the space bar reaches the stopwatch. The font test needs a process
// of its own, because where the font is looked for depends on where the executable lies: it copies
// this program, starts the copy in child mode and compares its report.
class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithScrambleAndKeysOnStart();
    void addFontResource_data();
    void addFontResource();
    void fontOnlyBesideExecutable_data();
    void fontOnlyBesideExecutable();
    void clickOnWindowTakesFocus_data();
    void clickOnWindowTakesFocus();
    void clickGivesKeysBack_data();
    void clickGivesKeysBack();
    void clickOnBackgroundWithKeysOnStart();
    void algByTabMakesNewScramble_data();
    void algByTabMakesNewScramble();
    void algWhileClockRuns();
};

void StartupTest::opensWithScrambleAndKeysOnStart()
{
    FormFixture fixture;
    TForm1 &form = fixture.window();
    // Empty until the form is shown, so the scramble caught by FirstShow was made between this
    // line and the Show event.
    QVERIFY(form.LB_ZUEGE->Caption().isEmpty());
    FirstShow firstShow(&form);
    QVERIFY(showWindow(form));

    // The scramble and the clock font were there before the window first showed.
    QVERIFY(firstShow.seen);
    QCOMPARE(firstShow.scramble.size(), 75);
    // The expected scramble is worked out from the fixture's calendar value, so that value must
    // not change between the showing and this line.
    QCOMPARE(firstShow.scramble, scrambleFrom(fixture.calendar));
    QCOMPARE(firstShow.minutes, QRect(253, 63, 42, 83));
    QCOMPARE(form.LB_ZUEGE->Caption(), firstShow.scramble);

    QCOMPARE(form.Caption(), u"Velantropic Timer"_s);
    QCOMPARE(form.size(), QSize(782, 289));
    QCOMPARE(focusedControl(form), form.BTN_START);
    QVERIFY(fixture.boxes.isEmpty());
    QCOMPARE(fixture.display(), u"00:00:00"_s);
}

void StartupTest::addFontResource_data()
{
    const QString beside = QCoreApplication::applicationDirPath();
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("faces");
    QTest::newRow("the clock font") << beside + u"/dig.TTF"_s << 1;
    QTest::newRow("missing") << beside + u"/no-such-font.TTF"_s << 0;
    // The running test itself serves as a file that exists but holds no font; the result must be
    // 0, as for a missing file.
    QTest::newRow("not a font") << QCoreApplication::applicationFilePath() << 0;
}

void StartupTest::addFontResource()
{
    QFETCH(QString, path);
    QFETCH(int, faces);
    QCOMPARE(AddFontResourceA(path), faces);
}

void StartupTest::fontOnlyBesideExecutable_data()
{
    QTest::addColumn<bool>("besideExecutable");
    QTest::addColumn<bool>("inWorkingFolder");
    QTest::newRow("beside the executable, started elsewhere") << true << false;
    QTest::newRow("only in the working folder") << false << true;
    QTest::newRow("nowhere") << false << false;
}

void StartupTest::fontOnlyBesideExecutable()
{
    QFETCH(bool, besideExecutable);
    QFETCH(bool, inWorkingFolder);
    const QString font = QCoreApplication::applicationDirPath() + u"/dig.TTF"_s;
    QVERIFY2(QFile::exists(font), "the clock font is built beside the tests");

    // Two separate folders, so that the place of the executable and the working folder can be told
    // apart.
    QTemporaryDir programFolder, workingFolder;
    QVERIFY(programFolder.isValid() && workingFolder.isValid());
#if defined(Q_OS_WIN)
    // Windows needs the suffix to start the copy as a program.
    const QString program = programFolder.filePath(u"kronolux_copy.exe"_s);
#else
    const QString program = programFolder.filePath(u"kronolux_copy"_s);
#endif
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    if (besideExecutable) {
        QVERIFY(QFile::copy(font, programFolder.filePath(u"dig.TTF"_s)));
    }
    if (inWorkingFolder) {
        QVERIFY(QFile::copy(font, workingFolder.filePath(u"dig.TTF"_s)));
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes main() in the copy take the child branch. Without it the copy would run the whole test
    // again, this one included, and start copies of its own.
    environment.insert(QString::fromLatin1(childMode), u"1"_s);
    // The platform this test runs on (offscreen, or Windows' own where Qt
    // for Windows has no offscreen one).
    environment.insert(u"QT_QPA_PLATFORM"_s, QGuiApplication::platformName());
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(workingFolder.path());
    child.start(program, {});
    // False as well when the copy could not be started, so that case fails here and not at the
    // comparison of the reports.
    QVERIFY(child.waitForFinished(60'000));
    // Checked before the exit code, which has a meaning only after a normal exit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    // A Windows program ends its lines with CR LF.
    const QString report = QString::fromLocal8Bit(child.readAllStandardOutput()).replace(u"\r\n"_s, u"\n"_s);
    // Only the face line varies. With the font in the working folder alone it must read "face 0",
    // and the other lines say that a missing font neither keeps the window from opening nor raises
    // a message box.
    const QString expected = u"active 1\nface %1\nscramble 75\nboxes 0\nfocus 1\n"_s.arg(int(besideExecutable));
    QCOMPARE(report, expected);
}

void StartupTest::clickOnWindowTakesFocus_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("list of times") << u"LBOX_ZEIT"_s;
    QTest::newRow("averages box") << u"ComboBox1"_s;
}

void StartupTest::clickOnWindowTakesFocus()
{
    QFETCH(QString, control);
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QVERIFY(showWindow(form));
    auto *target = form.findChild<QWidget *>(control, Qt::FindDirectChildrenOnly);
    QVERIFY(target);
    // QTest hands the click straight to the widget it is given and does not look for a child under
    // the point. The inner widget must be found first, as a real click would reach it; a control
    // with none at its centre takes the click itself.
    QWidget *receiver = target->childAt(target->rect().center());
    QTest::mouseClick(receiver ? receiver : target, Qt::LeftButton);
    QCOMPARE(focusedControl(form), target);

    // The keys now go to that control, and the stopwatch does not hear them.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Z, Qt::Key_T}) {
        // Asks for the focus widget anew for each key, so the keys follow the focus if one of them
        // moves it.
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    QVERIFY(!form.Timer2->Enabled());
    QVERIFY(fixture.boxes.isEmpty());
    QCOMPARE(form.Caption(), u"Velantropic Timer"_s);
    if (target == form.ComboBox1) {
        // Typed into the box, where nothing reads it.
        QCOMPARE(form.ComboBox1->currentText(), u" zt"_s);
    }

    // A click on bare background, and the space bar works the stopwatch again.
    fixture.mousePress({300, 20});
    fixture.mouseRelease({300, 20});
    QCOMPARE(focusedControl(form), form.BTN_START);
    // Press and release are sent apart, because Timer2 is on just while the key is held; after a
    // whole click it would be off again.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(form.Timer2->Enabled());
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
}

void StartupTest::clickGivesKeysBack_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("givesKeysBack");
    QTest::newRow("bare background, top") << QPoint(300, 20) << true;
    QTest::newRow("bare background, by the dial") << QPoint(650, 160) << true;
    // Hidden controls do not count: a click over them is a click on the background.
    QTest::newRow("hidden hand pads") << QPoint(300, 250) << true;
    QTest::newRow("logo") << QPoint(150, 20) << true;
    QTest::newRow("small logo, bottom right") << QPoint(650, 262) << true;
    QTest::newRow("heading") << QPoint(40, 46) << false;
    QTest::newRow("clock digit") << QPoint(270, 100) << false;
    QTest::newRow("leading zero") << QPoint(230, 100) << false;
    QTest::newRow("colon") << QPoint(300, 50) << false;
    // A label counts even with no text in it, where the eye sees bare background.
    QTest::newRow("empty value label") << QPoint(129, 125) << false;
    QTest::newRow("scramble") << QPoint(140, 180) << false;
    QTest::newRow("grey patch under the hundredths") << QPoint(395, 140) << false;
    QTest::newRow("lamp") << QPoint(746, 112) << false;
    QTest::newRow("Edit picture button") << QPoint(750, 190) << false;
}

void StartupTest::clickGivesKeysBack()
{
    QFETCH(QPoint, point);
    QFETCH(bool, givesKeysBack);
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QVERIFY(showWindow(form));
    // Takes the focus away from BTN_START first; otherwise a click that gives the keys back would
    // look the same as one that does nothing.
    QTest::mouseClick(form.LBOX_ZEIT->viewport(), Qt::LeftButton);
    QCOMPARE(focusedControl(form), form.LBOX_ZEIT);
    // No child widget lies under any of these points, not even at the labels, the lamp or the
    // button. The form itself gets the click and has to tell these places from the background.
    QVERIFY(!form.childAt(point));

    fixture.mousePress(point);
    fixture.mouseRelease(point);
    // The cast gives both branches a common type; the two control pointers have none of their own.
    QWidget *expected = givesKeysBack ? static_cast<QWidget *>(form.BTN_START) : form.LBOX_ZEIT;
    QCOMPARE(focusedControl(form), expected);
}

void StartupTest::clickOnBackgroundWithKeysOnStart()
{
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QVERIFY(showWindow(form));
    const QString scramble = form.LB_ZUEGE->Caption();
    // Scrambles follow the calendar, so if the click made a new one it would differ from the one
    // saved above.
    fixture.calendar += 5;
    fixture.mousePress({300, 20});
    fixture.mouseRelease({300, 20});
    QCOMPARE(focusedControl(form), form.BTN_START);
    QCOMPARE(form.LB_ZUEGE->Caption(), scramble);
    QCOMPARE(form.BTN_START->Caption(), u"START"_s);
    QVERIFY(!form.Timer1->Enabled() && !form.Timer2->Enabled());
}

void StartupTest::algByTabMakesNewScramble_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("space") << Qt::Key_Space;
    QTest::newRow("return") << Qt::Key_Return;
    QTest::newRow("enter") << Qt::Key_Enter;
}

void StartupTest::algByTabMakesNewScramble()
{
    QFETCH(Qt::Key, key);
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QVERIFY(showWindow(form));
    // Three Tabs lead from BTN_START to ALG, so this depends on the tab order of the form.
    for (int stop = 0; stop < 3; ++stop) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(focusedControl(form), form.ALG);

    const QString first = form.LB_ZUEGE->Caption();
    // Moves the calendar on so that a new scramble can be told from the old one.
    fixture.calendar += 1;
    QTest::keyClick(QApplication::focusWidget(), key);
    const QString second = form.LB_ZUEGE->Caption();
    QVERIFY(second != first);
    QCOMPARE(second, scrambleFrom(fixture.calendar));
    // One press, one scramble; the focus stays on ALG and the stopwatch hears nothing.
    fixture.calendar += 1;
    QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(form.LB_ZUEGE->Caption(), scrambleFrom(fixture.calendar));
    QCOMPARE(focusedControl(form), form.ALG);
    QVERIFY(!form.Timer2->Enabled());
    QCOMPARE(form.BTN_START->Caption(), u"START"_s);
}

void StartupTest::algWhileClockRuns()
{
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QVERIFY(showWindow(form));
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(fixture.fireTimer2());
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
    // The clock has to leave zero here: a press at zero arms the signal instead of stopping the
    // clock.
    QVERIFY(fixture.refresh(2'000));

    for (int stop = 0; stop < 3; ++stop) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(focusedControl(form), form.ALG);
    fixture.calendar += 1;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(form.LB_ZUEGE->Caption(), scrambleFrom(fixture.calendar));
    // The space bar went to ALG: the clock runs on.
    QVERIFY(fixture.refresh(1'000));
    // The 2000 ms before the Tabs and the 1000 ms after them add up to three seconds, so the visit
    // to ALG neither stopped nor restarted the clock.
    QCOMPARE(fixture.display(), u"00:03:00"_s);

    // Back on BTN_START, the space bar stops it.
    fixture.mousePress({300, 20});
    fixture.mouseRelease({300, 20});
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!form.Timer1->Enabled());
    QCOMPARE(form.BTN_START->Caption(), u"ACCEPT"_s);
    QCOMPARE(fixture.display(), u"00:03:00"_s);
}

// Written out in place of QTEST_MAIN to make room for the child branch, which must come after the
// QApplication, since it creates widgets, and before the tests start.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(childMode)) {
        return runChild();
    }
    // Fixes the font resolution at 96 dots per inch, so the sizes and points given in pixels do
    // not shift with the screen's setting.
    application.setAttribute(Qt::AA_Use96Dpi, true);
    StartupTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "startup_test.moc"
