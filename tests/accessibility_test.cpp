// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the window and hears during a solve, through
// Qt's accessibility interfaces on the offscreen window: the painted parts
// and windowed controls by role and name, the list's items, the picture
// buttons' press action, the moments spoken on the focused control, and the
// silence of a running clock.
#include "form_fixture.h"
#include "stopwatch/stackmat/stackmat_decoder.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct Heard
{
    QAccessible::Event type;
    QString name;
    QAccessible::Role role;
    // Null for the parts the form paints, its notification and the list's
    // items, which have no QObject of their own.
    QObject *object;
};

QList<Heard> heard;
// A test's own look at each event as it comes, before it is recorded.
std::function<void(QAccessibleEvent *)> watch;

void Record(QAccessibleEvent *event)
{
    if (watch) {
        watch(event);
    }
    // Of an object that goes (Qt 6.11 tells of each widget as it is
    // destroyed), only what the bridge reads: whether it is still valid.
    QAccessibleInterface *iface = event->accessibleInterface();
    if (iface && event->type() == QAccessible::ObjectDestroyed && !iface->isValid()) {
        iface = nullptr;
    }
    QString name = iface ? iface->text(QAccessible::Name) : QString();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement) {
        name = static_cast<QAccessibleAnnouncementEvent *>(event)->message();
    }
#endif
    heard.append({event->type(), name, iface ? iface->role() : QAccessible::NoRole, event->object()});
}

QAccessibleInterface *Tree(QWidget *form)
{
    return QAccessible::queryAccessibleInterface(form);
}

// The form's child whose name starts with the text, or null.
QAccessibleInterface *ChildNamed(QWidget *form, const QString &start)
{
    QAccessibleInterface *tree = Tree(form);
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface *child = tree->child(i);
        if (child && child->text(QAccessible::Name).startsWith(start)) {
            return child;
        }
    }
    return nullptr;
}

// Reads every child's name, as a screen reader's flat review does.
void ReadAll(QWidget *form)
{
    QAccessibleInterface *tree = Tree(form);
    for (int i = 0; i < tree->childCount(); ++i) {
        tree->child(i)->text(QAccessible::Name);
    }
}

QString NameOf(QWidget *form, const QString &start)
{
    QAccessibleInterface *child = ChildNamed(form, start);
    return child ? child->text(QAccessible::Name) : u"<missing %1>"_s.arg(start);
}

// The messages spoken, in order: announcements where Qt has them (6.8 on),
// else the notifications shown.
QStringList Spoken()
{
    QStringList spoken;
    for (const Heard &event : heard) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        const bool message = event.type == QAccessible::Announcement;
#else
        const bool message = event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification;
#endif
        if (message) {
            spoken.append(event.name);
        }
    }
    return spoken;
}

// A screen reader comes and goes as the desktop's accessibility bridge would
// say; the offscreen platform has no bridge to ask.
void SetScreenReader(bool active)
{
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
}

void Settle()
{
    // Changes of the painted parts are told at the end of the event.
    QCoreApplication::processEvents();
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void exposesTheWindow_data();
    void exposesTheWindow();
    void leavesDecorationOut();
    void partsFollowTheSolve();
    void listsEveryEntry();
    void movesInTheListAreSpoken();
    void pictureButtonsPressLikeAClick_data();
    void pictureButtonsPressLikeAClick();
    void pressesWaitForTheModalBox();
    void partsGoBeforeTheirForm();
    void partsGoBeforeTheWindowCloses();
    void unchangedNamesAreNotTold();
    void enteringTheListReadsItsEntry();
    void listItemsOnlyForRowsVisited();
    void clearedListTakesTheFocus_data();
    void clearedListTakesTheFocus();
    void speaksTheMomentsOfASolve();
    void speaksTheTimeOut();
    void speaksTheMomentsOfAStackmatSolve();
    void runningClockRaisesNoEvents();
    void silentWithoutAScreenReader();
};

void AccessibilityTest::initTestCase()
{
    QAccessible::installUpdateHandler(Record);
    SetScreenReader(true);
    QVERIFY(QAccessible::isActive());
}

void AccessibilityTest::init()
{
    SetScreenReader(true);
    heard.clear();
}

void AccessibilityTest::cleanupTestCase()
{
    QAccessible::installUpdateHandler(nullptr);
}

void AccessibilityTest::exposesTheWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");

    QTest::newRow("clock") << u"Clock: 0.00 seconds"_s << int(QAccessible::StaticText);
    QTest::newRow("start signal") << u"Start signal: idle"_s << int(QAccessible::StaticText);
    QTest::newRow("session best") << u"Session best single: none"_s << int(QAccessible::StaticText);
    QTest::newRow("personal best") << u"Personal best single: none"_s << int(QAccessible::StaticText);
    QTest::newRow("cubes solved") << u"Cubes solved: none"_s << int(QAccessible::StaticText);
    QTest::newRow("report") << u"Last twelve: reported from the twelfth entry"_s << int(QAccessible::StaticText);
    QTest::newRow("reset") << u"Reset"_s << int(QAccessible::PushButton);
    QTest::newRow("discard") << u"Discard"_s << int(QAccessible::PushButton);
    QTest::newRow("pop") << u"Pop"_s << int(QAccessible::PushButton);
    QTest::newRow("edit") << u"Edit"_s << int(QAccessible::PushButton);
    QTest::newRow("stopwatch") << u"Stopwatch"_s << int(QAccessible::Button);
    QTest::newRow("new scramble") << u"New scramble"_s << int(QAccessible::Button);
    QTest::newRow("list") << u"Session times"_s << int(QAccessible::List);
    QTest::newRow("combo box") << u"Averages"_s << int(QAccessible::ComboBox);
}

void AccessibilityTest::exposesTheWindow()
{
    QFETCH(QString, name);
    QFETCH(int, role);

    FormFixture fixture;
    fixture.start();
    QAccessibleInterface *child = ChildNamed(&fixture.window(), name);
    QVERIFY2(child, qPrintable(name));
    QCOMPARE(child->text(QAccessible::Name), name);
    QCOMPARE(int(child->role()), role);
    QCOMPARE(child->parent(), Tree(&fixture.window()));
    QCOMPARE(Tree(&fixture.window())->indexOfChild(child) >= 0, true);
}

void AccessibilityTest::leavesDecorationOut()
{
    FormFixture fixture;
    fixture.start();
    QAccessibleInterface *tree = Tree(&fixture.window());
    QStringList names;
    for (int i = 0; i < tree->childCount(); ++i) {
        const QString name = tree->child(i)->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty() || i == tree->childCount() - 1, qPrintable(u"child %1 has no name"_s.arg(i)));
        names.append(name);
    }
    // The headings go with their values; strips, lamps and logos are not there.
    // The notification of spoken moments comes last, empty until the first.
    QCOMPARE(tree->child(tree->childCount() - 1)->role(), QAccessible::Notification);
    QCOMPARE(tree->child(tree->childCount() - 1)->text(QAccessible::Name), QString());
    names.removeLast();
    QCOMPARE(names.size(), 15);
    QVERIFY(!names.contains(u"Sesson Times:"_s));
    // The scramble as a solver says it.
    const QString scramble = NameOf(&fixture.window(), u"Scramble: "_s);
    QCOMPARE(scramble.count(u", "_s), 24);
    QVERIFY(!scramble.contains(u'\''));
}

void AccessibilityTest::partsFollowTheSolve()
{
    FormFixture fixture;
    fixture.start();
    QWidget *form = &fixture.window();
    ReadAll(form);
    // The accept draws a new scramble from the calendar's next second.
    fixture.calendar += 1;
    const auto signal = [&] { return NameOf(form, u"Start signal"_s); };

    fixture.press(Qt::Key_Space);
    QCOMPARE(signal(), u"Start signal: holding"_s);
    fixture.fireTimer2();
    QCOMPARE(signal(), u"Start signal: ready"_s);
    fixture.release(Qt::Key_Space);
    QCOMPARE(signal(), u"Start signal: running"_s);
    fixture.refresh(62'350);
    fixture.press(Qt::Key_Space);
    QCOMPARE(signal(), u"Start signal: stopped"_s);
    QCOMPARE(NameOf(form, u"Clock"_s), u"Clock: 1 minute 2.35 seconds"_s);
    fixture.release(Qt::Key_Space);
    fixture.press(Qt::Key_Space);
    fixture.release(Qt::Key_Space);
    QCOMPARE(signal(), u"Start signal: idle"_s);
    QCOMPARE(NameOf(form, u"Clock"_s), u"Clock: 0.00 seconds"_s);
    QCOMPARE(NameOf(form, u"Session best"_s), u"Session best single: 1 minute 2.35 seconds"_s);
    QCOMPARE(NameOf(form, u"Personal best"_s), u"Personal best single: 1 minute 2.35 seconds"_s);
    QCOMPARE(NameOf(form, u"Cubes"_s), u"Cubes solved: 1"_s);

    // The changes of one event are told once each, at its end.
    Settle();
    QStringList changed;
    for (const Heard &event : heard) {
        if (event.type == QAccessible::NameChanged) {
            changed.append(event.name);
        }
    }
    QCOMPARE(changed.filter(u"Scramble"_s).size(), 1);
    QVERIFY(changed.contains(u"Cubes solved: 1"_s));

    for (int i = 0; i < 11; ++i) {
        fixture.solve(2000 + i * 10);
    }
    QCOMPARE(NameOf(form, u"Last twelve"_s), u"Last twelve: fastest 2.00 seconds, slowest 1 minute 2.35 seconds"_s);
}

void AccessibilityTest::listsEveryEntry()
{
    FormFixture fixture;
    fixture.start();
    fixture.solve(1890);
    fixture.solve(2500);
    fixture.click(fixture.window().IM_P1);
    fixture.solve(61'000);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(fixture.window().LBOX_ZEIT);
    QCOMPARE(list->childCount(), 4);
    const QStringList expected{u"1.89 seconds"_s, u"2.50 seconds"_s, u"POP"_s, u"1 minute 1.00 seconds"_s};
    for (int i = 0; i < 4; ++i) {
        QAccessibleInterface *item = list->child(i);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), expected.at(i));
        QCOMPARE(item->state().selected, i == 3);
        // The focus is on the stopwatch, not on the selected entry.
        QVERIFY(!item->state().focused);
        QCOMPARE(list->indexOfChild(item), i);
        QCOMPARE(item->parent(), list);
    }

    // A new session empties it.
    fixture.press(Qt::Key_Z);
    QCOMPARE(list->childCount(), 0);
    QVERIFY(!list->child(0));
}

void AccessibilityTest::movesInTheListAreSpoken()
{
    FormFixture fixture;
    fixture.start();
    fixture.window().show();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window()));
    for (const DWORD time : {1890, 2500, 3120}) {
        fixture.solve(time);
    }
    TListBox *list = fixture.window().LBOX_ZEIT;
    list->SetFocus();
    heard.clear();

    widget_helpers::sendKey(list, QEvent::KeyPress, Qt::Key_Up);
    QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(list)->focusChild();
    QVERIFY(focus);
    QCOMPARE(focus->text(QAccessible::Name), u"2.50 seconds"_s);
    QVERIFY(focus->state().focused);
    QVERIFY(std::any_of(heard.begin(), heard.end(), [](const Heard &event) {
        return event.type == QAccessible::Focus && event.name == u"2.50 seconds"_s;
    }));
    QVERIFY(std::any_of(heard.begin(), heard.end(), [](const Heard &event) {
        return event.type == QAccessible::Selection && event.name == u"2.50 seconds"_s;
    }));
}

void AccessibilityTest::pictureButtonsPressLikeAClick_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("title");

    // One accepted time in the list before the press.
    QTest::newRow("reset") << u"Reset"_s << 0 << u"Kronolux Timer"_s;
    QTest::newRow("discard") << u"Discard"_s << 1 << u"Kronolux Timer"_s;
    QTest::newRow("pop") << u"Pop"_s << 2 << u"Kronolux Timer"_s;
    QTest::newRow("edit") << u"Edit"_s << 1 << u"Velantropic Timer"_s;
}

void AccessibilityTest::pictureButtonsPressLikeAClick()
{
    QFETCH(QString, button);
    QFETCH(int, entries);
    QFETCH(QString, title);

    FormFixture fixture;
    fixture.start();
    fixture.solve(1890);
    const QString scramble = fixture.window().LB_ZUEGE->Caption();
    fixture.calendar += 1;

    QAccessibleInterface *iface = ChildNamed(&fixture.window(), button);
    QVERIFY(iface);
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    const QString before = fixture.window().Caption();
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Not inside the screen reader's call: from the event loop.
    QCOMPARE(fixture.window().LBOX_ZEIT->Items()->Count(), 1);
    QCOMPARE(fixture.window().Caption(), before);
    QCoreApplication::processEvents();

    QCOMPARE(fixture.window().LBOX_ZEIT->Items()->Count(), entries);
    QCOMPARE(fixture.window().Caption(), title);
    if (button == u"Pop"_s) {
        QCOMPARE(fixture.window().LBOX_ZEIT->Items()->Strings(1), u"POP"_s);
    }
    // Every picture is shown again after its press.
    for (const TImage *picture :
         {fixture.window().IM1, fixture.window().IM_D1, fixture.window().IM_P1, fixture.window().IM_E1}) {
        QVERIFY(picture->Visible());
    }
    QCOMPARE(fixture.window().LB_ZUEGE->Caption() != scramble, button != u"Edit"_s);
}

void AccessibilityTest::pressesWaitForTheModalBox()
{
    // While the time box is open, a screen reader presses Pop and Reset;
    // the box's own loop runs. A click could not reach the window then, and
    // neither does the press, before or after the box closes.
    FormFixture fixture;
    fixture.start();
    fixture.solve(1890);
    fixture.calendar += 1;
    TForm1 &form = fixture.window();
    const QString scramble = form.LB_ZUEGE->Caption();
    int opened = 0;
    Application->SetMessageBoxObserver([&](const MessageBoxRecord &) {
        ++opened;
        for (const QString &button : {u"Pop"_s, u"Reset"_s}) {
            ChildNamed(&form, button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QCoreApplication::processEvents();
    });
    fixture.press(Qt::Key_T);
    fixture.release(Qt::Key_T);
    QCoreApplication::processEvents();
    QCOMPARE(opened, 1);
    QCOMPARE(form.LBOX_ZEIT->Items()->Count(), 1);
    QCOMPARE(form.LB_ZUEGE->Caption(), scramble);

    // With the box closed, the press acts again.
    ChildNamed(&form, u"Pop"_s)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    QCOMPARE(form.LBOX_ZEIT->Items()->Count(), 2);
}

void AccessibilityTest::partsGoBeforeTheirForm()
{
    // Something that asks for the painted parts while the window's controls
    // go (a screen reader's call, or Qt's cache telling of the interfaces it
    // drops) finds them gone, not half-destroyed.
    std::vector<QAccessible::Id> parts;
    int asked = 0;
    {
        FormFixture fixture;
        fixture.start();
        QAccessibleInterface *tree = Tree(&fixture.window());
        for (int i = 0; i < tree->childCount(); ++i) {
            if (!tree->child(i)->object() && tree->child(i)->role() != QAccessible::Notification) {
                parts.push_back(QAccessible::uniqueId(tree->child(i)));
            }
        }
        QCOMPARE(parts.size(), size_t(11));
        // The form's controls go after the form's own part of it.
        auto *witness = new QObject(&fixture.window());
        QObject::connect(witness, &QObject::destroyed, [&] {
            for (const QAccessible::Id id : parts) {
                QAccessibleInterface *part = QAccessible::accessibleInterface(id);
                ++asked;
                if (part) {
                    QVERIFY(!part->isValid());
                    QCOMPARE(part->text(QAccessible::Name), QString());
                    QVERIFY(part->state().invisible);
                }
            }
        });
    }
    QCOMPARE(asked, 11);
}

void AccessibilityTest::partsGoBeforeTheWindowCloses()
{
    // A window still shown when the program ends is closed while it goes,
    // after the form's own part of it has gone, and Qt tells the screen
    // reader that its controls hide. Whatever the reader then asks of the painted
    // parts (Qt's bridge finds an object by its id) finds nothing: a part
    // left over would be read through a form whose members are destroyed.
    std::vector<QAccessible::Id> parts;
    int hidden = 0;
    int found = 0;
    {
        FormFixture fixture;
        fixture.start();
        TForm1 *form = &fixture.window();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QAccessibleInterface *tree = Tree(form);
        for (int i = 0; i < tree->childCount(); ++i) {
            if (!tree->child(i)->object() && tree->child(i)->role() != QAccessible::Notification) {
                parts.push_back(QAccessible::uniqueId(tree->child(i)));
            }
        }
        QCOMPARE(parts.size(), size_t(11));
        const QObject *stopwatch = form->BTN_START;
        watch = [&, stopwatch](QAccessibleEvent *event) {
            if (event->type() != QAccessible::ObjectHide || event->object() != stopwatch) {
                return;
            }
            ++hidden;
            for (const QAccessible::Id id : parts) {
                found += QAccessible::accessibleInterface(id) ? 1 : 0;
            }
        };
    }
    watch = nullptr;
    QVERIFY(hidden > 0);
    QCOMPARE(found, 0);
}

void AccessibilityTest::unchangedNamesAreNotTold()
{
    // A new session gives the window its title back; the report that
    // follows the title still reads the same, and the screen reader, which
    // read it, hears nothing of it.
    FormFixture fixture;
    fixture.start();
    ReadAll(&fixture.window());
    const QString title = fixture.window().Caption();
    Settle();
    heard.clear();
    fixture.press(Qt::Key_Z);
    Settle();
    QVERIFY(fixture.window().Caption() != title);
    QCOMPARE(NameOf(&fixture.window(), u"Last twelve"_s), u"Last twelve: reported from the twelfth entry"_s);
    QVERIFY(std::none_of(heard.begin(), heard.end(), [](const Heard &event) {
        return event.type == QAccessible::NameChanged && event.name.startsWith(u"Last twelve"_s);
    }));
}

void AccessibilityTest::enteringTheListReadsItsEntry()
{
    FormFixture fixture;
    fixture.start();
    fixture.window().show();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window()));
    for (const DWORD time : {1890, 2500}) {
        fixture.solve(time);
    }
    heard.clear();
    fixture.window().LBOX_ZEIT->SetFocus();
    QCoreApplication::processEvents();
    // The list, then its selected entry, the newest.
    QStringList focused;
    for (const Heard &event : heard) {
        if (event.type == QAccessible::Focus) {
            focused.append(event.name);
        }
    }
    QCOMPARE(focused, (QStringList{u"Session times"_s, u"2.50 seconds"_s}));
}

void AccessibilityTest::listItemsOnlyForRowsVisited()
{
    // A long session with a screen reader on: the entries are told of the
    // list as they come, and a new session tells the list once, not once
    // per entry.
    FormFixture fixture;
    fixture.start();
    heard.clear();
    for (int i = 0; i < 40; ++i) {
        fixture.solve(2000 + i * 10);
    }
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(fixture.window().LBOX_ZEIT);
    QCOMPARE(list->child(39)->text(QAccessible::Name), u"2.39 seconds"_s);
    fixture.press(Qt::Key_Z);
    fixture.release(Qt::Key_Z);
    Settle();
    const auto count = [](QAccessible::Event type) {
        return int(
            std::count_if(heard.begin(), heard.end(), [type](const Heard &event) { return event.type == type; }));
    };
    QCOMPARE(count(QAccessible::ObjectCreated), 0);
    // At most the one item visited goes with a word of its own (Qt 6.11
    // tells of every interface it drops).
    QVERIFY(count(QAccessible::ObjectDestroyed) <= 1);
    QCOMPARE(count(QAccessible::TableModelChanged), 41);
    QCOMPARE(list->childCount(), 0);
    QVERIFY(!list->child(0));
}

void AccessibilityTest::clearedListTakesTheFocus_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("listFocused");
    QTest::addColumn<bool>("listTold");

    // With the list focused, the screen reader's focus is on the selected
    // entry; when a new session takes it away, the focus is told on the
    // list. Elsewhere, or with no entry selected, the reader's focus is
    // where it was, and hearing of it again would be noise.
    QTest::newRow("selected entry focused") << 2 << true << true;
    QTest::newRow("list focused, already empty") << 0 << true << false;
    QTest::newRow("stopwatch focused") << 2 << false << false;
}

void AccessibilityTest::clearedListTakesTheFocus()
{
    QFETCH(int, entries);
    QFETCH(bool, listFocused);
    QFETCH(bool, listTold);

    FormFixture fixture;
    fixture.start();
    fixture.window().show();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window()));
    for (int i = 0; i < entries; ++i) {
        fixture.solve(1890 + i * 100);
    }
    TListBox *list = fixture.window().LBOX_ZEIT;
    if (listFocused) {
        list->SetFocus();
    }
    QCoreApplication::processEvents();
    heard.clear();

    // The new-session picture: a click leaves the focus where it is.
    fixture.click(fixture.window().IM1);
    QCoreApplication::processEvents();
    QCOMPARE(list->Items()->Count(), 0);
    QCOMPARE(list->hasFocus(), listFocused);

    QStringList focused;
    for (const Heard &event : heard) {
        if (event.type == QAccessible::Focus) {
            focused.append(event.name);
        }
    }
    QCOMPARE(focused, listTold ? QStringList{u"Session times"_s} : QStringList());
    // What the reader reads then: the list, with no entry in it to focus.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(iface->childCount(), 0);
    QVERIFY(!iface->focusChild());
    QCOMPARE(iface->state().focused, listFocused);
    QVERIFY(Spoken().contains(u"New session"_s));
}

void AccessibilityTest::speaksTheMomentsOfASolve()
{
    FormFixture fixture;
    fixture.start();
    heard.clear();

    fixture.solve(1890);
    // Held on through the keyboard's repeats, the hold is armed again and the
    // timer fires once more: nothing new to say.
    fixture.press(Qt::Key_Space);
    fixture.fireTimer2();
    fixture.press(Qt::Key_Space, true);
    fixture.fireTimer2();
    fixture.release(Qt::Key_Space);
    fixture.refresh(2500);
    fixture.press(Qt::Key_Space);
    fixture.release(Qt::Key_Space);
    fixture.press(Qt::Key_Space);
    fixture.release(Qt::Key_Space);
    fixture.solve(1500);
    fixture.click(fixture.window().IM_D1);
    fixture.click(fixture.window().IM_P1);
    fixture.press(Qt::Key_Z);

    const QStringList expected{
        u"Ready"_s,
        u"Stopped at 1.89 seconds"_s,
        u"Accepted 1.89 seconds. New session best. New personal best"_s,
        u"Ready"_s,
        u"Stopped at 2.50 seconds"_s,
        u"Accepted 2.50 seconds"_s,
        u"Ready"_s,
        u"Stopped at 1.50 seconds"_s,
        u"Accepted 1.50 seconds. New session best. New personal best"_s,
        u"Attempt discarded"_s,
        u"POP added to the list"_s,
        u"New session"_s,
    };
    QCOMPARE(Spoken(), expected);
    // The focus stays on the stopwatch throughout.
    QVERIFY(
        std::none_of(heard.begin(), heard.end(), [](const Heard &event) { return event.type == QAccessible::Focus; }));
    QCOMPARE(NameOf(&fixture.window(), u"New session"_s), u"New session"_s);
}

void AccessibilityTest::speaksTheTimeOut()
{
    FormFixture fixture;
    fixture.start();
    heard.clear();
    fixture.press(Qt::Key_Space);
    fixture.fireTimer2();
    fixture.release(Qt::Key_Space);
    fixture.refresh(99 * 60'000);
    fixture.refresh(1000);

    QCOMPARE(Spoken(), (QStringList{u"Ready"_s, u"Time out"_s}));
    QCOMPARE(fixture.boxes.size(), 1);
    QCOMPARE(fixture.boxes.at(0).text, u"Time out!!!"_s);
}

// A solve on a competition timer says what the space bar's says, each moment
// once however often the timer repeats it, and the timer's coming and going,
// and the input's going and coming back (once).
void AccessibilityTest::speaksTheMomentsOfAStackmatSolve()
{
    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    heard.clear();
    // The window acts on a packet when the one before it agrees: the timer
    // sends what it shows ten times a second.
    const auto packet = [&w](stackmat::Status status, int timeMs, int times = 2) {
        stackmat::Packet sent;
        sent.status = status;
        sent.timeMs = timeMs;
        for (int i = 0; i < times; ++i) {
            w.StackmatPacket(sent);
        }
    };

    w.StackmatSignal(true);
    packet(stackmat::Status::Idle, 0);
    packet(stackmat::Status::Both, 0);
    packet(stackmat::Status::Ready, 0, 4);
    packet(stackmat::Status::Running, 0, 1);
    fixture.refresh(100);
    packet(stackmat::Status::Running, 100, 1);
    packet(stackmat::Status::Stopped, 1234, 3);
    fixture.press(Qt::Key_Space);
    fixture.release(Qt::Key_Space);
    packet(stackmat::Status::Idle, 0);
    w.StackmatSignal(false);
    w.StackmatInputLost(u"The sound input is gone."_s);
    w.StackmatInputFound(u"USB Mic"_s);
    w.StackmatInputFound(u"USB Mic"_s);
    QCoreApplication::processEvents();

    const QStringList expected{
        u"Stackmat connected"_s,      u"Ready"_s,
        u"Stopped at 1.23 seconds"_s, u"Accepted 1.23 seconds. New session best. New personal best"_s,
        u"Stackmat lost"_s,           u"Stackmat lost. The sound input is gone."_s,
        u"Stackmat input back"_s,
    };
    QCOMPARE(Spoken(), expected);
    // The window's cue says it; no box waits to be closed.
    QCOMPARE(fixture.boxes.size(), 0);
}

void AccessibilityTest::runningClockRaisesNoEvents()
{
    FormFixture fixture;
    fixture.start();
    // The whole tree has been read, as a screen reader's flat review would.
    ReadAll(&fixture.window());
    fixture.press(Qt::Key_Space);
    fixture.fireTimer2();
    fixture.release(Qt::Key_Space);
    Settle();
    heard.clear();

    for (int tick = 0; tick < 500; ++tick) {
        fixture.refresh(16);
    }
    Settle();
    QCOMPARE(heard.size(), 0);
    QCOMPARE(NameOf(&fixture.window(), u"Clock"_s), u"Clock: 8.00 seconds"_s);
}

void AccessibilityTest::silentWithoutAScreenReader()
{
    // Without a screen reader the program makes no interface and raises no
    // event of its own, and its stopwatch's captions tell nothing. (From Qt
    // 6.8 on, an update handler hears Qt's own events of its widgets even
    // then: the list's scroll bar appearing, the averages' text.
    // They go to no bridge without a screen reader, and are not the
    // program's to judge here.)
    SetScreenReader(false);
    FormFixture fixture;
    fixture.start();
    Settle();
    heard.clear();
    fixture.solve(1890);
    fixture.click(fixture.window().IM_P1);
    fixture.press(Qt::Key_Z);
    Settle();
    QStringList own;
    for (const Heard &event : heard) {
        if (!event.object || event.object == fixture.window().BTN_START ||
            event.type == QAccessible::TableModelChanged) {
            own.append(u"%1 %2"_s.arg(int(event.type)).arg(event.name));
        }
    }
    QCOMPARE(own, QStringList());
    QCOMPARE(Spoken(), QStringList());
    // Nothing was announced.
    QAccessibleInterface *tree = Tree(&fixture.window());
    QCOMPARE(tree->child(tree->childCount() - 1)->text(QAccessible::Name), QString());
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
