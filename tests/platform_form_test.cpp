// SPDX-License-Identifier: GPL-3.0-or-later
// The form as the program relies on it: what lies above what on screen, the
// tab order and focus, the window's frame, size and place, and controls that
// repaint only when a property really changes.
#include "control_fixtures.h"
#include "platform/controls/fixed_frame.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

bool nearly(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

// Whether any pixel of the area shows the colour.
bool showsColour(const QImage &shot, QRect area, QColor colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (nearly(shot.pixelColor(x, y), colour)) {
                return true;
            }
        }
    }
    return false;
}

// The columns of the area in which the colour shows: first and last.
std::pair<int, int> columnsShowing(const QImage &shot, QRect area, QColor colour)
{
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (nearly(shot.pixelColor(x, y), colour)) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// A picture, a list and a combo box, each set up with the values that the
// "same" changes set again.
struct PropertyScene
{
    explicit PropertyScene(TForm *form)
    {
        picture = addPicture(form, u"picture"_s, {0, 0, 40, 40}, Qt::red);
        list = new TListBox(form);
        list->SetBounds(50, 0, 80, 100);
        list->SetItemHeight(20);
        list->SetColor(clWhite);
        list->Items()->Add(u"1"_s);
        combo = new TComboBox(form);
        combo->SetBounds(140, 0, 80, 24);
        combo->SetColor(clWhite);
        // No focus: a blinking cursor would paint all along.
        list->SetTabStop(false);
        combo->SetTabStop(false);
    }

    TImage *picture = nullptr;
    TListBox *list = nullptr;
    TComboBox *combo = nullptr;
};

using PropertyChange = std::function<void(PropertyScene &)>;

// Qt tells of a window's new state by a signal when the request is made; Qt
// 6.4 signals again when the platform reports the state back, later Qt does
// not. This gives a window either pattern on any Qt: it holds back Qt's own
// signal at the platform's report and, with `again`, sends one itself.
class StateSignals : public QObject
{
public:
    StateSignals(QWindow *window, bool again) : QObject(window), window(window), again(again)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::WindowStateChange && !window->signalsBlocked()) {
            window->blockSignals(true);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    window->blockSignals(false);
                    if (again) {
                        Q_EMIT window->windowStateChanged(window->windowState());
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWindow *window;
    bool again;
};

// Keeps the platform's report of a window's state from the widget, as when
// it comes only after the restore: the widget holds its old state meanwhile.
class StateReportHeld : public QObject
{
public:
    explicit StateReportHeld(QWindow *window) : QObject(window), window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == window && event->type() == QEvent::WindowStateChange;
    }

private:
    QWindow *window;
};

// Notes every size a window is given that its size limits do not allow: a
// platform that keeps a window within its limits (Qt on Wayland) would draw
// it at another size than the one it was configured for.
class SizesBeyondLimits : public QObject
{
public:
    explicit SizesBeyondLimits(QWindow *window) : QObject(window), window(window) { window->installEventFilter(this); }

    QList<QSize> sizes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Resize) {
            const QSize size = window->size();
            if (size.boundedTo(window->maximumSize()).expandedTo(window->minimumSize()) != size) {
                sizes << size;
            }
        }
        return false;
    }

private:
    QWindow *window;
};

// Counts the paints of the windowed controls on a form: their own widgets,
// which the form's paint count does not see.
class ChildPaints : public QObject
{
public:
    explicit ChildPaints(QWidget *form) : form(form) { QCoreApplication::instance()->installEventFilter(this); }
    ~ChildPaints() override { QCoreApplication::instance()->removeEventFilter(this); }

    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && form->isAncestorOf(widget)) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *form;
};

} // namespace

Q_DECLARE_METATYPE(PropertyChange)

class PlatformFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stacking, as the screen shows it.
    void laterPictureCoversEarlier();
    void labelCoversWhatLiesBeneath_data();
    void labelCoversWhatLiesBeneath();
    void windowedControlsLieAboveGraphics();
    void labelAlignsItsCaption_data();
    void labelAlignsItsCaption();

    // Focus and the window.
    void tabCyclesTabStopsInTabOrder_data();
    void tabCyclesTabStopsInTabOrder();
    void windowFitsItsControlsAndKeepsItsSize();
    void windowHasDialogFrame();
    void windowIsCentredWhenShown_data();
    void windowIsCentredWhenShown();
    void ownTitleBarLeavesWindowAsItIs_data();
    void ownTitleBarLeavesWindowAsItIs();
    void minimisedWindowIsRestoredBeforeWidgetHears();
    void messageBoxTakesMaximisedSize();

    // Repaints.
    void controlRepaintsOnlyOnChange_data();
    void controlRepaintsOnlyOnChange();
};

// ---- stacking ----

void PlatformFormTest::laterPictureCoversEarlier()
{
    TForm form;
    addPicture(&form, u"earlier"_s, {0, 0, 40, 40}, Qt::red);
    TImage *later = addPicture(&form, u"later"_s, {20, 20, 40, 40}, Qt::blue);
    form.FinishLayout();

    QImage shot = form.grab().toImage();
    QCOMPARE(shot.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(30, 30), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(50, 50), QColor(Qt::blue));

    // Hidden, it lets the earlier picture and the bare form show again.
    later->SetVisible(false);
    shot = form.grab().toImage();
    QCOMPARE(shot.pixelColor(30, 30), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(50, 50), ToQColor(form.Color()));
}

void PlatformFormTest::labelCoversWhatLiesBeneath_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QColor>("besideGlyphs");
    QTest::newRow("opaque: its whole rectangle") << false << QColor(0, 128, 0);
    QTest::newRow("transparent: its glyphs only") << true << QColor(Qt::red);
}

void PlatformFormTest::labelCoversWhatLiesBeneath()
{
    QFETCH(bool, transparent);
    QFETCH(QColor, besideGlyphs);

    TForm form;
    addPicture(&form, u"beneath"_s, {0, 0, 120, 80}, Qt::red);
    TLabel *label = addLabel(&form, u"label"_s, {10, 10, 80, 50}, u"I"_s);
    label->Font()->Assign(TestFace, 40, fsBold, clBlack);
    label->SetColor(clGreen);
    label->SetTransparent(transparent);
    form.FinishLayout();

    const QImage shot = form.grab().toImage();
    QVERIFY(showsColour(shot, label->BoundsRect(), Qt::black));
    // The caption is one narrow letter at the left: the right end of the
    // rectangle holds no glyph.
    QCOMPARE(shot.pixelColor(85, 55), besideGlyphs);
    QCOMPARE(shot.pixelColor(85, 15), besideGlyphs);
    // Outside the label the picture shows either way.
    QCOMPARE(shot.pixelColor(100, 70), QColor(Qt::red));
}

void PlatformFormTest::windowedControlsLieAboveGraphics()
{
    TForm form;
    // Made before the pictures and labels, the first panel still lies above them.
    addPanel(&form, {10, 10, 40, 40}, clYellow);
    addPicture(&form, u"picture"_s, {0, 0, 100, 100}, Qt::red);
    TLabel *label = addLabel(&form, u"label"_s, {50, 50, 40, 40}, QString());
    label->SetColor(clGreen);
    // A later panel lies above an earlier one.
    addPanel(&form, {30, 30, 40, 40}, 0xFF0000);
    form.FinishLayout();

    const QImage shot = form.grab().toImage();
    QCOMPARE(shot.pixelColor(20, 20), QColor(Qt::yellow));
    QCOMPARE(shot.pixelColor(40, 40), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(60, 60), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(80, 80), QColor(0, 128, 0));
    QCOMPARE(shot.pixelColor(95, 95), QColor(Qt::red));
}

void PlatformFormTest::labelAlignsItsCaption_data()
{
    QTest::addColumn<TAlignment>("alignment");
    QTest::newRow("left") << taLeftJustify;
    QTest::newRow("centre") << taCenter;
    QTest::newRow("right") << taRightJustify;
}

void PlatformFormTest::labelAlignsItsCaption()
{
    QFETCH(TAlignment, alignment);

    TForm form;
    TLabel *label = addLabel(&form, u"label"_s, {0, 0, 200, 30}, u"X"_s);
    label->SetColor(clWhite);
    label->SetAlignment(alignment);
    form.FinishLayout();

    const QImage shot = form.grab().toImage();
    const auto [first, last] = columnsShowing(shot, label->BoundsRect(), Qt::black);
    QVERIFY(first >= 0);
    const int glyphCentre = (first + last) / 2;
    switch (alignment) {
    case taLeftJustify:
        QVERIFY2(first < 10, qPrintable(QString::number(first)));
        break;
    case taCenter:
        QVERIFY2(qAbs(glyphCentre - 100) <= 5, qPrintable(QString::number(glyphCentre)));
        break;
    case taRightJustify:
        QVERIFY2(last > 189, qPrintable(QString::number(last)));
        break;
    }
}

// ---- focus and the window ----

void PlatformFormTest::tabCyclesTabStopsInTabOrder_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("visits");
    QTest::newRow("tab") << false << QStringList{u"list"_s, u"combo"_s, u"last"_s, u"first"_s};
    QTest::newRow("shift+tab") << true << QStringList{u"last"_s, u"combo"_s, u"list"_s, u"first"_s};
}

void PlatformFormTest::tabCyclesTabStopsInTabOrder()
{
    QFETCH(bool, backwards);
    QFETCH(QStringList, visits);

    // Made out of tab order, with a panel and a button that is no tab stop
    // among them.
    TForm form;
    auto *last = new TButton(&form);
    last->setObjectName(u"last"_s);
    last->SetBounds(0, 0, 40, 20);
    last->SetTabOrder(10);
    auto *panel = new TPanel(&form);
    panel->setObjectName(u"panel"_s);
    panel->SetBounds(0, 30, 40, 4);
    panel->SetTabOrder(0);
    auto *list = new TListBox(&form);
    list->setObjectName(u"list"_s);
    list->SetBounds(50, 0, 60, 80);
    list->SetTabOrder(1);
    auto *skipped = new TButton(&form);
    skipped->setObjectName(u"skipped"_s);
    skipped->SetBounds(0, 40, 40, 20);
    skipped->SetTabOrder(2);
    skipped->SetTabStop(false);
    auto *combo = new TComboBox(&form);
    combo->setObjectName(u"combo"_s);
    combo->SetBounds(120, 0, 80, 26);
    combo->SetTabOrder(3);
    auto *first = new TButton(&form);
    first->setObjectName(u"first"_s);
    first->SetBounds(0, 70, 40, 20);
    first->SetTabOrder(0);
    form.FinishLayout();

    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), first);

    // The control that holds the focus, or whose part (a combo box's line
    // edit) holds it.
    const auto focused = [&form]() -> QString {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (w->parentWidget() == &form) {
                return w->objectName();
            }
        }
        return u"(none)"_s;
    };
    QStringList visited;
    for (qsizetype i = 0; i < visits.size(); ++i) {
        if (backwards) {
            QTest::keyClick(form.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
        }
        visited << focused();
    }
    QCOMPARE(visited, visits);
}

void PlatformFormTest::windowFitsItsControlsAndKeepsItsSize()
{
    TForm form;
    addPicture(&form, u"picture"_s, {0, 0, 150, 100}, Qt::gray);
    auto *button = new TButton(&form);
    button->SetBounds(100, 80, 60, 30);
    addLabel(&form, u"label"_s, {20, 105, 30, 20}, u"x"_s);
    // A label that will fit itself to a long caption counts as it was placed.
    TLabel *growing = addLabel(&form, u"growing"_s, {10, 10, 20, 20}, u"a caption far wider than the window"_s);
    growing->SetAutoSize(true);
    form.FinishLayout();

    QCOMPARE(form.size(), QSize(160, 125));
    QVERIFY(growing->Width() > 160);
    QCOMPARE(form.minimumSize(), form.size());
    QCOMPARE(form.maximumSize(), form.size());
    form.resize(300, 300);
    QCOMPARE(form.size(), QSize(160, 125));
}

void PlatformFormTest::windowHasDialogFrame()
{
    TForm form;
    form.SetCaption(u"Velantropic Timer"_s);
    QCOMPARE(form.Caption(), u"Velantropic Timer"_s);
    QCOMPARE(form.windowTitle(), u"Velantropic Timer"_s);

    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(form.isWindow());
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
}

void PlatformFormTest::windowIsCentredWhenShown_data()
{
    QTest::addColumn<QSize>("size");
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QTest::newRow("smaller than the screen") << QSize(301, 101);
    QTest::newRow("as wide as the screen") << QSize(screen.width(), 100);
    QTest::newRow("wider and taller than the screen") << screen + QSize(100, 80);
}

void PlatformFormTest::windowIsCentredWhenShown()
{
    QFETCH(QSize, size);

    TForm form;
    addPicture(&form, u"picture"_s, QRect(QPoint(0, 0), size), Qt::gray);
    form.FinishLayout();
    form.move(3, 5);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The window's place is where its frame begins; its size is the client
    // area's, as the frame is not known everywhere before the first showing.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(form.pos(), QPoint(std::max(0, (screen.width() - form.width()) / 2),
                                std::max(0, (screen.height() - form.height()) / 2)));
}

void PlatformFormTest::ownTitleBarLeavesWindowAsItIs_data()
{
    // The state a title bar asks for, whether Qt draws that title bar (as on
    // weston) or the desktop does, whether Qt signals the state a second time
    // when the platform reports it (Qt 6.4) or not (later Qt), and the state
    // the window is left in.
    QTest::addColumn<Qt::WindowStates>("asked");
    QTest::addColumn<bool>("qtDrawsFrame");
    QTest::addColumn<bool>("signalledTwice");
    QTest::addColumn<Qt::WindowStates>("after");
    const std::pair<const char *, Qt::WindowState> states[] = {
        {"maximised", Qt::WindowMaximized}, {"full screen", Qt::WindowFullScreen}, {"minimised", Qt::WindowMinimized}};
    for (const auto &[name, state] : states) {
        for (const bool twice : {false, true}) {
            QTest::addRow("%s, Qt's title bar, signalled %s", name, twice ? "twice" : "once")
                << Qt::WindowStates(state) << true << twice << Qt::WindowStates(Qt::WindowNoState);
        }
    }
    QTest::newRow("maximised, the desktop's frame")
        << Qt::WindowStates(Qt::WindowMaximized) << false << true << Qt::WindowStates(Qt::WindowMaximized);
}

void PlatformFormTest::minimisedWindowIsRestoredBeforeWidgetHears()
{
    TForm form;
    addPicture(&form, u"picture"_s, {0, 0, 300, 100}, Qt::gray);
    form.FinishLayout();
    GuardFixedFrame(&form, [](const QWidget *) { return true; });
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    new StateReportHeld(form.windowHandle());

    form.windowHandle()->setWindowStates(Qt::WindowMinimized);
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
    // The widget still holds its normal state: the restore must put the
    // window's own state back.
    QCOMPARE(form.windowHandle()->windowStates(), Qt::WindowStates(Qt::WindowNoState));
    QVERIFY(form.isVisible());
}

void PlatformFormTest::messageBoxTakesMaximisedSize()
{
    // A message box fixes its own size whenever its text is laid out anew,
    // as it is at the maximised width.
    QMessageBox box(QMessageBox::NoIcon, u"Velantropic Timer"_s, u"A box with a line of text"_s, QMessageBox::Ok);
    GuardFixedFrame(&box, [](const QWidget *) { return true; });
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QRect place = box.geometry();
    const auto *beyondLimits = new SizesBeyondLimits(box.windowHandle());

    for (int click = 1; click <= 2; ++click) {
        box.windowHandle()->setWindowStates(Qt::WindowMaximized);
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(box.windowHandle()->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(box.geometry(), place);
    }
    QCOMPARE(beyondLimits->sizes, QList<QSize>());
    QCOMPARE(box.minimumSize(), place.size());
    QCOMPARE(box.maximumSize(), place.size());
    QVERIFY(box.isVisible());
}

void PlatformFormTest::ownTitleBarLeavesWindowAsItIs()
{
    QFETCH(Qt::WindowStates, asked);
    QFETCH(bool, qtDrawsFrame);
    QFETCH(bool, signalledTwice);
    QFETCH(Qt::WindowStates, after);

    TForm form;
    addPicture(&form, u"picture"_s, {0, 0, 300, 100}, Qt::gray);
    auto *first = new TButton(&form);
    first->SetBounds(10, 10, 40, 20);
    auto *keys = new TButton(&form);
    keys->SetBounds(60, 10, 40, 20);
    form.FinishLayout();
    GuardFixedFrame(&form, [qtDrawsFrame](const QWidget *) { return qtDrawsFrame; });
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The keys are with a control other than the first, where Qt would put
    // them on its own.
    keys->SetFocus();
    QCOMPARE(QApplication::focusWidget(), keys);
    const QRect place = form.geometry();
    new StateSignals(form.windowHandle(), signalledTwice);
    const auto *beyondLimits = new SizesBeyondLimits(form.windowHandle());

    // As Qt's title bar asks: straight on the window, and the platform
    // applies it. A second click finds the window as the first left it.
    for (int click = 1; click <= 2; ++click) {
        form.windowHandle()->setWindowStates(asked);
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(form.windowHandle()->windowStates(), after);
        QVERIFY(form.isVisible());
        if (after == Qt::WindowNoState) {
            QCOMPARE(form.geometry(), place);
            QCOMPARE(form.focusWidget(), keys);
        }
    }
    if (qtDrawsFrame) {
        // Until the state is undone, the window takes the size the platform
        // gives the state; then it is fixed at its own size again.
        QCOMPARE(beyondLimits->sizes, QList<QSize>());
        QCOMPARE(form.minimumSize(), place.size());
        QCOMPARE(form.maximumSize(), place.size());
    }
}

// ---- repaints ----

void PlatformFormTest::controlRepaintsOnlyOnChange_data()
{
    QTest::addColumn<PropertyChange>("same");
    QTest::addColumn<PropertyChange>("changed");
    const QImage red = solidPicture({40, 40}, Qt::red);
    QTest::newRow("picture") << PropertyChange([red](PropertyScene &s) { s.picture->SetPicture(red); })
                             << PropertyChange([](PropertyScene &s) {
                                    s.picture->SetPicture(solidPicture({40, 40}, Qt::blue));
                                });
    QTest::newRow("item height") << PropertyChange([](PropertyScene &s) { s.list->SetItemHeight(20); })
                                 << PropertyChange([](PropertyScene &s) { s.list->SetItemHeight(24); });
    QTest::newRow("list colour") << PropertyChange([](PropertyScene &s) { s.list->SetColor(clWhite); })
                                 << PropertyChange([](PropertyScene &s) { s.list->SetColor(clYellow); });
    QTest::newRow("combo colour") << PropertyChange([](PropertyScene &s) { s.combo->SetColor(clWhite); })
                                  << PropertyChange([](PropertyScene &s) { s.combo->SetColor(clYellow); });
}

void PlatformFormTest::controlRepaintsOnlyOnChange()
{
    QFETCH(PropertyChange, same);
    QFETCH(PropertyChange, changed);

    PaintCountingForm form;
    PropertyScene scene(&form);
    form.FinishLayout();
    ChildPaints children(&form);
    QVERIFY(form.showAndForgetFirstPaints());
    QCoreApplication::processEvents();
    form.forget();
    children.paints = 0;

    same(scene);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY2(form.paints == 0 && children.paints == 0,
             qPrintable(u"form painted %1 times, controls %2 times"_s.arg(form.paints).arg(children.paints)));

    // A new value does repaint, so the silence above is the setter's doing.
    changed(scene);
    QTRY_VERIFY(form.paints + children.paints > 0);
}

QTEST_MAIN(PlatformFormTest)
#include "platform_form_test.moc"
