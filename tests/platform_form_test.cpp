// The form and its controls as the program relies on them: what lies above
// what on screen and under the mouse, labels that fit their captions and
// repaint only on change, keys on buttons, tab order and focus, the window's
// frame and place, and errors that escape an event handler. Each test builds
// a small form of its own in code, so only the window layer is linked.
#include "forms.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString TestFace = u"DejaVu Sans"_s;

QImage solidPicture(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

TImage *addPicture(TForm *form, const QString &name, QRect bounds, QColor colour)
{
    auto *picture = new TImage(form);
    picture->setObjectName(name);
    picture->SetBounds(bounds.left(), bounds.top(), 0, 0);
    picture->SetPicture(solidPicture(bounds.size(), colour));
    return picture;
}

// A label of fixed size, so that its rectangle is known whatever the font.
TLabel *addLabel(TForm *form, const QString &name, QRect bounds, const QString &caption)
{
    auto *label = new TLabel(form);
    label->setObjectName(name);
    label->SetAutoSize(false);
    label->SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    label->Font()->Assign(TestFace, 20, 0, clBlack);
    label->SetCaption(caption);
    return label;
}

TPanel *addPanel(TForm *form, QRect bounds, TColor colour)
{
    auto *panel = new TPanel(form);
    panel->SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    panel->SetColor(colour);
    return panel;
}

QFont testFont(int pixelHeight)
{
    QFont font(TestFace);
    font.setPixelSize(pixelHeight);
    return font;
}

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

void sendKey(QWidget *to, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             bool autoRepeat = false)
{
    const QString text = key == Qt::Key_Space ? u" "_s : QString();
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QCoreApplication::sendEvent(to, &event);
}

// A form that notes which parts of it were repainted.
class PaintCountingForm : public TForm
{
public:
    int paints = 0;
    QRegion painted;

    void forget()
    {
        paints = 0;
        painted = QRegion();
    }

    // Shows the form, lets its first paints happen and forgets them.
    bool showAndForgetFirstPaints()
    {
        show();
        if (!QTest::qWaitForWindowExposed(this) || !QTest::qWaitFor([this] { return paints > 0; })) {
            return false;
        }
        QCoreApplication::processEvents();
        forget();
        return true;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        painted += event->region();
        TForm::paintEvent(event);
    }
};

// A picture that counts how often it was painted.
class CountingPicture : public TImage
{
public:
    using TImage::TImage;
    mutable int paints = 0;
    void Paint(QPainter &painter) const override
    {
        ++paints;
        TImage::Paint(painter);
    }
};

// Two fields of large digits as the clock shows them: on a grey background
// picture, each field a transparent placeholder "0" in its tens cell and an
// opaque right-justified value label in its units cell that grows over the
// placeholder; a separator between the fields is made after them.
struct DigitFields
{
    explicit DigitFields(TForm *form)
    {
        const QFont font = testFont(96);
        cell = QFontMetrics(font).horizontalAdvance(u'0');
        background = new CountingPicture(form);
        background->SetPicture(solidPicture({12 * cell, 150}, QColor(204, 204, 204)));
        const auto digits = [&](int at, const QString &caption, bool placeholder) {
            auto *label = new TLabel(form);
            label->SetBounds(10 + at * cell, 20, cell, 100);
            label->SetAlignment(taRightJustify);
            label->Font()->Assign(TestFace, 96, 0, clRed);
            if (placeholder) {
                label->SetTransparent(true);
            } else {
                label->SetColor(0xCCCCCC);
            }
            label->SetCaption(caption);
            return label;
        };
        digits(0, u"0"_s, true);
        first = digits(1, u"0"_s, false);
        digits(3, u"0"_s, true);
        second = digits(4, u"0"_s, false);
        auto *separator = digits(2, u":"_s, false);
        separator->SetAlignment(taLeftJustify);
        separator->SetTransparent(true);
    }

    int cell = 0;
    CountingPicture *background = nullptr;
    TLabel *first = nullptr;
    TLabel *second = nullptr;
};

// What the window shows, as drawn into its backing store by the paints so far.
QImage onScreen(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Message boxes go to a list instead of the screen while it lives.
class RecordedBoxes
{
public:
    RecordedBoxes()
    {
        Application->SetMessageBoxObserver([this](const MessageBoxRecord &box) { boxes.append(box); });
    }
    ~RecordedBoxes() { Application->SetMessageBoxObserver({}); }
    RecordedBoxes(const RecordedBoxes &) = delete;
    RecordedBoxes &operator=(const RecordedBoxes &) = delete;

    QList<MessageBoxRecord> boxes;
};

// The mouse scene: a background picture with a picture, a label, a hidden
// picture and a panel on it; every graphic control notes its mouse events in
// the journal as "name:event".
class MouseForm : public TForm
{
public:
    MouseForm()
    {
        background = addPicture(this, u"background"_s, {0, 0, 200, 150}, QColor(204, 204, 204));
        picture = addPicture(this, u"picture"_s, {20, 20, 40, 40}, Qt::red);
        label = addLabel(this, u"label"_s, {100, 20, 60, 30}, u"a"_s);
        label->SetTransparent(true);
        hidden = addPicture(this, u"hidden"_s, {140, 100, 40, 30}, Qt::blue);
        hidden->SetVisible(false);
        hiddenLabel = addLabel(this, u"hiddenLabel"_s, {60, 120, 30, 20}, u"b"_s);
        hiddenLabel->SetVisible(false);
        addPanel(this, {20, 100, 40, 30}, clYellow);
        for (TGraphicControl *control : GraphicControls()) {
            note(control);
        }
        FinishLayout();
    }

    TImage *background;
    TImage *picture;
    TLabel *label;
    TImage *hidden;
    TLabel *hiddenLabel;
    QStringList journal;

private:
    void note(TGraphicControl *control)
    {
        const QString name = control->objectName();
        control->OnMouseDown = [this, name](TObject *, TMouseButton, TShiftState, int, int) {
            journal << name + u":down"_s;
        };
        control->OnMouseUp = [this, name](TObject *, TMouseButton, TShiftState, int, int) {
            journal << name + u":up"_s;
        };
        control->OnClick = [this, name](TObject *) { journal << name + u":click"_s; };
    }
};

using LabelChange = std::function<void(TLabel *)>;

enum class FailingHandler
{
    OnTimer,
    OnKeyDown,
    OnKeyUp,
    OnMouseDown,
    OnMouseUp,
    PictureOnClick,
    ButtonOnClick,
    OnShow
};

} // namespace

Q_DECLARE_METATYPE(LabelChange)
Q_DECLARE_METATYPE(TAlignment)
Q_DECLARE_METATYPE(FailingHandler)

class PlatformFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    // Stacking, as the screen shows it.
    void laterPictureCoversEarlier();
    void labelCoversWhatLiesBeneath_data();
    void labelCoversWhatLiesBeneath();
    void windowedControlsLieAboveGraphics();
    void labelAlignsItsCaption_data();
    void labelAlignsItsCaption();

    // The mouse.
    void pressGoesToTopmostVisibleControl_data();
    void pressGoesToTopmostVisibleControl();
    void releaseGoesToPressedControl_data();
    void releaseGoesToPressedControl();
    void doubleClickPressesTwice();
    void releaseSwallowedByModalBoxArrivesAfter();

    // Labels.
    void labelFitsItsCaption_data();
    void labelFitsItsCaption();
    void labelPlacedByHandAfterPutOffFitStaysThere();
    void labelsAreFittedBeforeFirstPaint();
    void captionBuiltUpIsPaintedWholeInOnePaint();
    void largeDigitsRepaintOnlyWhatChanged_data();
    void largeDigitsRepaintOnlyWhatChanged();
    void emptyCaptionTakesOneBlank();
    void labelRepaintsOnlyOnChange_data();
    void labelRepaintsOnlyOnChange();

    // Keys on a button.
    void keysArriveAsVirtualKeys_data();
    void keysArriveAsVirtualKeys();
    void heldKeyRepeatsKeyDownOnly();
    void focusedButtonIsPressedByKey_data();
    void focusedButtonIsPressedByKey();
    void buttonWithoutOnClickDoesNothing();

    // Focus and the window.
    void tabCyclesTabStopsInTabOrder_data();
    void tabCyclesTabStopsInTabOrder();
    void windowFitsItsControlsAndKeepsItsSize();
    void windowHasDialogFrame();
    void windowIsCentredWhenShown_data();
    void windowIsCentredWhenShown();

    // The list box.
    void listKeepsSelectionInView_data();
    void listKeepsSelectionInView();
    void listMovesSelectionByKey_data();
    void listMovesSelectionByKey();
    void listSelectsRowUnderPress();
    void listRefusesIndexOutside();
    void focusIsMarked_data();
    void focusIsMarked();

    // Errors.
    void errorInHandlerIsShownAndProgramGoesOn_data();
    void errorInHandlerIsShownAndProgramGoesOn();
};

void PlatformFormTest::cleanup()
{
    // A test that failed half-way may leave a replaced observer behind.
    Application->SetMessageBoxObserver({});
}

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

// ---- mouse ----

void PlatformFormTest::pressGoesToTopmostVisibleControl_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QStringList>("journal");
    const Qt::MouseButton left = Qt::LeftButton;
    QTest::newRow("bare background") << QPoint(10, 140) << left
                                     << QStringList{u"background:down"_s, u"background:up"_s, u"background:click"_s};
    QTest::newRow("picture on the background")
        << QPoint(30, 30) << left << QStringList{u"picture:down"_s, u"picture:up"_s, u"picture:click"_s};
    QTest::newRow("blank part of a transparent label")
        << QPoint(155, 45) << left << QStringList{u"label:down"_s, u"label:up"_s, u"label:click"_s};
    QTest::newRow("hidden picture") << QPoint(150, 110) << left
                                    << QStringList{u"background:down"_s, u"background:up"_s, u"background:click"_s};
    QTest::newRow("hidden label") << QPoint(70, 130) << left
                                  << QStringList{u"background:down"_s, u"background:up"_s, u"background:click"_s};
    QTest::newRow("panel") << QPoint(30, 110) << left << QStringList();
    QTest::newRow("right button: no click")
        << QPoint(30, 30) << Qt::RightButton << QStringList{u"picture:down"_s, u"picture:up"_s};
    QTest::newRow("middle button: no click")
        << QPoint(30, 30) << Qt::MiddleButton << QStringList{u"picture:down"_s, u"picture:up"_s};
    // A mouse's further buttons have no counterpart in the handlers.
    QTest::newRow("back button: nothing") << QPoint(30, 30) << Qt::BackButton << QStringList();
    QTest::newRow("forward button on the background: nothing") << QPoint(10, 140) << Qt::ForwardButton << QStringList();
    QTest::newRow("extra button: nothing") << QPoint(30, 30) << Qt::ExtraButton5 << QStringList();
}

void PlatformFormTest::pressGoesToTopmostVisibleControl()
{
    QFETCH(QPoint, at);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QStringList, journal);

    MouseForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.windowHandle(), button, Qt::NoModifier, at);
    QCOMPARE(form.journal, journal);
}

void PlatformFormTest::releaseGoesToPressedControl_data()
{
    QTest::addColumn<bool>("hideOnPress");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<QStringList>("journal");
    QTest::newRow("hidden on press, released on it")
        << true << QPoint(30, 30) << QStringList{u"picture:down"_s, u"picture:up"_s};
    QTest::newRow("released on another control")
        << false << QPoint(120, 40) << QStringList{u"picture:down"_s, u"picture:up"_s};
    QTest::newRow("hidden on press, released on the background")
        << true << QPoint(10, 140) << QStringList{u"picture:down"_s, u"picture:up"_s};
}

void PlatformFormTest::releaseGoesToPressedControl()
{
    QFETCH(bool, hideOnPress);
    QFETCH(QPoint, releaseAt);
    QFETCH(QStringList, journal);

    MouseForm form;
    if (hideOnPress) {
        // As a picture button does: hidden while the mouse button is held.
        form.picture->OnMouseDown = [&form](TObject *, TMouseButton, TShiftState, int, int) {
            form.journal << u"picture:down"_s;
            form.picture->SetVisible(false);
        };
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, {30, 30});
    QTest::mouseMove(form.windowHandle(), releaseAt);
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, releaseAt);
    // Whether a control hidden under the pointer counts the click is left
    // open; what matters is that its release arrives and no other control
    // hears of either.
    if (hideOnPress && form.picture->BoundsRect().contains(releaseAt)) {
        form.journal.removeAll(u"picture:click"_s);
    }
    QCOMPARE(form.journal, journal);
}

void PlatformFormTest::doubleClickPressesTwice()
{
    MouseForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, {30, 30});
    QCOMPARE(form.journal.count(u"picture:down"_s), 2);
    QCOMPARE(form.journal.count(u"picture:up"_s), 2);
    QCOMPARE(form.journal.filter(u"background"_s), QStringList());
}

void PlatformFormTest::releaseSwallowedByModalBoxArrivesAfter()
{
    MouseForm form;
    form.picture->OnMouseDown = [&form](TObject *, TMouseButton, TShiftState, int, int) {
        form.journal << u"picture:down"_s;
        form.picture->SetVisible(false);
    };
    form.picture->OnMouseUp = [&form](TObject *, TMouseButton, TShiftState, int, int) {
        form.journal << u"picture:up"_s;
        form.picture->SetVisible(true);
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, {30, 30});

    // A box opens while the button is held, and the release goes to it.
    QDialog box;
    box.setModal(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, {30, 30});
    QCOMPARE(form.journal, QStringList{u"picture:down"_s});
    box.close();

    // Once the box is gone the picture hears its release and shows again,
    // and the next press on the background is the background's.
    QTRY_COMPARE(form.journal, (QStringList{u"picture:down"_s, u"picture:up"_s}));
    QVERIFY(form.picture->Visible());
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, {10, 140});
    QCOMPARE(form.journal.mid(2), (QStringList{u"background:down"_s, u"background:up"_s, u"background:click"_s}));
}

// ---- labels ----

void PlatformFormTest::labelFitsItsCaption_data()
{
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("height");
    // A form not yet shown fits its labels when their places are asked for;
    // a shown one at once.
    QTest::addColumn<bool>("shown");
    for (const bool shown : {false, true}) {
        const char *form = shown ? ", shown" : "";
        QTest::addRow("left, growing%s", form) << taLeftJustify << u"0"_s << u"00000"_s << 20 << shown;
        QTest::addRow("centred, growing%s", form) << taCenter << u"0"_s << u"00000"_s << 20 << shown;
        QTest::addRow("right, growing%s", form) << taRightJustify << u"0"_s << u"00000"_s << 20 << shown;
        QTest::addRow("right, shrinking%s", form) << taRightJustify << u"00000"_s << u"1"_s << 20 << shown;
        QTest::addRow("right, larger font%s", form) << taRightJustify << u"12"_s << u"12"_s << 40 << shown;
        QTest::addRow("left, larger font%s", form) << taLeftJustify << u"12"_s << u"12"_s << 40 << shown;
    }
}

void PlatformFormTest::labelFitsItsCaption()
{
    QFETCH(TAlignment, alignment);
    QFETCH(QString, firstCaption);
    QFETCH(QString, caption);
    QFETCH(int, height);
    QFETCH(bool, shown);

    TForm form;
    auto *label = new TLabel(&form);
    label->SetBounds(100, 10, 1, 1);
    if (shown) {
        form.resize(400, 100);
        form.show();
    }
    label->SetAlignment(alignment);
    label->Font()->Assign(TestFace, 20, 0, clBlack);
    label->SetCaption(firstCaption);
    const QRect first = label->BoundsRect();
    QCOMPARE(first.size(),
             QSize(QFontMetrics(testFont(20)).horizontalAdvance(firstCaption), QFontMetrics(testFont(20)).height()));

    label->SetCaption(caption);
    label->Font()->SetHeight(height);
    const QFontMetrics metrics(testFont(height));
    QCOMPARE(label->Width(), metrics.horizontalAdvance(caption));
    QCOMPARE(label->Height(), metrics.height());
    QCOMPARE(label->Top(), first.top());
    if (alignment == taRightJustify) {
        QCOMPARE(label->BoundsRect().right(), first.right());
    } else {
        QCOMPARE(label->Left(), first.left());
    }
}

void PlatformFormTest::labelPlacedByHandAfterPutOffFitStaysThere()
{
    TForm form;
    form.resize(400, 100);
    auto *label = new TLabel(&form);
    label->SetBounds(100, 10, 1, 1);
    label->Font()->Assign(TestFace, 20, 0, clBlack);
    label->SetCaption(u"00000"_s);
    label->SetBounds(5, 6, 7, 8);
    QCOMPARE(label->BoundsRect(), QRect(5, 6, 7, 8));
    form.show();
    QCOMPARE(label->BoundsRect(), QRect(5, 6, 7, 8));
    // The next caption fits it again, from where it was put.
    label->SetCaption(u"0"_s);
    QCOMPARE(label->BoundsRect(), QRect(QPoint(5, 6), QSize(QFontMetrics(testFont(20)).horizontalAdvance(u"0"_s),
                                                            QFontMetrics(testFont(20)).height())));
}

void PlatformFormTest::labelsAreFittedBeforeFirstPaint()
{
    TForm form;
    form.resize(400, 100);
    auto *label = new TLabel(&form);
    label->SetBounds(10, 10, 1, 1);
    label->Font()->Assign(TestFace, 20, 0, clBlack);
    label->SetColor(clYellow);
    label->SetCaption(u"00000"_s);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage shot = form.grab().toImage();
    const QSize fitted(QFontMetrics(testFont(20)).horizontalAdvance(u"00000"_s), QFontMetrics(testFont(20)).height());
    // The label's ground reaches its fitted right edge, not the 1 px it was given.
    QCOMPARE(shot.pixelColor(10 + fitted.width() - 1, 10 + fitted.height() / 2), QColor(Qt::yellow));
    QVERIFY(shot.pixelColor(10 + fitted.width() + 1, 10 + fitted.height() / 2) != QColor(Qt::yellow));
}

void PlatformFormTest::captionBuiltUpIsPaintedWholeInOnePaint()
{
    PaintCountingForm form;
    addPicture(&form, u"background"_s, {0, 0, 300, 100}, Qt::gray);
    TLabel *label = addLabel(&form, u"label"_s, {10, 10, 20, 30}, u"0"_s);
    label->SetAutoSize(true);
    form.FinishLayout();
    QVERIFY(form.showAndForgetFirstPaints());

    // As a scramble is written: the caption grows a piece at a time.
    QString caption;
    for (int i = 0; i < 8; ++i) {
        caption += u"0 "_s;
        label->SetCaption(caption);
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QFontMetrics metrics(testFont(20));
    const QRect grown(10, 10, metrics.horizontalAdvance(caption), metrics.height());
    QCOMPARE(form.paints, 1);
    QVERIFY((QRegion(grown) - form.painted).isEmpty());
    QCOMPARE(label->BoundsRect(), grown);
}

void PlatformFormTest::largeDigitsRepaintOnlyWhatChanged_data()
{
    // Two fields go from one pair of values to another in one refresh; the
    // window must then show what a window drawn afresh shows, having
    // repainted no more than `cells` (digit cells from the left, the first
    // field's tens cell being 0) and the background only if `background`.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QList<int>>("cells");
    QTest::addColumn<bool>("background");

    QTest::newRow("units digit") << QStringList{u"12"_s, u"23"_s} << QStringList{u"12"_s, u"24"_s} << QList<int>{4}
                                 << false;
    QTest::newRow("a narrow digit after a wide one")
        << QStringList{u"12"_s, u"28"_s} << QStringList{u"12"_s, u"21"_s} << QList<int>{4} << false;
    QTest::newRow("both digits") << QStringList{u"12"_s, u"29"_s} << QStringList{u"12"_s, u"30"_s} << QList<int>{3, 4}
                                 << false;
    QTest::newRow("both fields at once") << QStringList{u"12"_s, u"45"_s} << QStringList{u"13"_s, u"46"_s}
                                         << QList<int>{1, 4} << false;
    QTest::newRow("grows over the placeholder")
        << QStringList{u"12"_s, u"9"_s} << QStringList{u"12"_s, u"10"_s} << QList<int>{3, 4} << false;
    QTest::newRow("shrinks back to one digit")
        << QStringList{u"12"_s, u"99"_s} << QStringList{u"12"_s, u"0"_s} << QList<int>{3, 4} << true;
}

void PlatformFormTest::largeDigitsRepaintOnlyWhatChanged()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QList<int>, cells);
    QFETCH(bool, background);

    PaintCountingForm form;
    DigitFields fields(&form);
    fields.first->SetCaption(before.at(0));
    fields.second->SetCaption(before.at(1));
    form.FinishLayout();
    QVERIFY(form.showAndForgetFirstPaints());
    fields.background->paints = 0;

    fields.first->SetCaption(after.at(0));
    fields.second->SetCaption(after.at(1));
    QTRY_VERIFY(form.paints > 0);
    QCoreApplication::processEvents();

    PaintCountingForm fresh;
    DigitFields freshFields(&fresh);
    freshFields.first->SetCaption(after.at(0));
    freshFields.second->SetCaption(after.at(1));
    fresh.FinishLayout();
    QVERIFY(fresh.showAndForgetFirstPaints());
    fresh.move(form.pos());
    QCOMPARE(onScreen(&form), onScreen(&fresh));

    // Ink reaches a little past its cell: a margin of a few pixels.
    QRegion allowed;
    for (int cell : std::as_const(cells)) {
        allowed += QRect(10 + cell * fields.cell - 4, 0, fields.cell + 8, 150);
    }
    QVERIFY2((form.painted - allowed).isEmpty(),
             qPrintable(u"painted %1"_s.arg(QDebug::toString(form.painted.boundingRect()))));
    QCOMPARE(fields.background->paints > 0, background);
}

void PlatformFormTest::emptyCaptionTakesOneBlank()
{
    TForm form;
    auto *label = new TLabel(&form);
    label->SetBounds(128, 172, 1, 1);
    label->Font()->Assign(TestFace, 15, fsBold, clWindowText);
    label->SetCaption(u"R U F"_s);
    label->SetCaption(QString());
    QFont bold = testFont(15);
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    QCOMPARE(label->BoundsRect(), QRect(128, 172, metrics.horizontalAdvance(u' '), metrics.height()));
}

void PlatformFormTest::labelRepaintsOnlyOnChange_data()
{
    QTest::addColumn<LabelChange>("same");
    QTest::addColumn<LabelChange>("changed");
    // The label starts as: fixed 120 x 40 at 10, 10; "Abc" in the test face,
    // 20 px, regular, black; opaque green; left-justified; visible.
    QTest::newRow("caption") << LabelChange([](TLabel *l) { l->SetCaption(u"Abc"_s); })
                             << LabelChange([](TLabel *l) { l->SetCaption(u"Xyz"_s); });
    QTest::newRow("font face") << LabelChange([](TLabel *l) { l->Font()->SetName(TestFace); })
                               << LabelChange([](TLabel *l) { l->Font()->SetName(u"DejaVu Serif"_s); });
    QTest::newRow("font height") << LabelChange([](TLabel *l) { l->Font()->SetHeight(20); })
                                 << LabelChange([](TLabel *l) { l->Font()->SetHeight(24); });
    QTest::newRow("font style") << LabelChange([](TLabel *l) { l->Font()->SetStyle(0); })
                                << LabelChange([](TLabel *l) { l->Font()->SetStyle(fsBold); });
    QTest::newRow("font colour") << LabelChange([](TLabel *l) { l->Font()->SetColor(clBlack); })
                                 << LabelChange([](TLabel *l) { l->Font()->SetColor(clRed); });
    QTest::newRow("whole font") << LabelChange([](TLabel *l) { l->Font()->Assign(TestFace, 20, 0, clBlack); })
                                << LabelChange([](TLabel *l) { l->Font()->Assign(TestFace, 20, 0, clLime); });
    QTest::newRow("colour") << LabelChange([](TLabel *l) { l->SetColor(clGreen); })
                            << LabelChange([](TLabel *l) { l->SetColor(clYellow); });
    QTest::newRow("transparency") << LabelChange([](TLabel *l) { l->SetTransparent(false); })
                                  << LabelChange([](TLabel *l) { l->SetTransparent(true); });
    QTest::newRow("alignment") << LabelChange([](TLabel *l) { l->SetAlignment(taLeftJustify); })
                               << LabelChange([](TLabel *l) { l->SetAlignment(taRightJustify); });
    QTest::newRow("auto-size") << LabelChange([](TLabel *l) { l->SetAutoSize(false); })
                               << LabelChange([](TLabel *l) { l->SetAutoSize(true); });
    QTest::newRow("visibility") << LabelChange([](TLabel *l) { l->SetVisible(true); })
                                << LabelChange([](TLabel *l) { l->SetVisible(false); });
    QTest::newRow("bounds") << LabelChange([](TLabel *l) { l->SetBounds(10, 10, 120, 40); })
                            << LabelChange([](TLabel *l) { l->SetBounds(14, 10, 120, 40); });
}

void PlatformFormTest::labelRepaintsOnlyOnChange()
{
    QFETCH(LabelChange, same);
    QFETCH(LabelChange, changed);

    PaintCountingForm form;
    addPicture(&form, u"background"_s, {0, 0, 200, 100}, Qt::gray);
    TLabel *label = addLabel(&form, u"label"_s, {10, 10, 120, 40}, u"Abc"_s);
    label->SetColor(clGreen);
    form.FinishLayout();
    QVERIFY(form.showAndForgetFirstPaints());

    same(label);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY2(!form.painted.intersects(QRect(0, 0, 200, 100)), qPrintable(u"repainted %1 times"_s.arg(form.paints)));

    // The same label does repaint when the value changes, so the silence
    // above is the label's doing.
    const QRect before = label->BoundsRect();
    changed(label);
    QTRY_VERIFY(form.painted.intersects(before));
}

// ---- keys ----

void PlatformFormTest::keysArriveAsVirtualKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("code");
    QTest::addColumn<TShiftState>("shift");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("space") << Qt::Key_Space << none << 32 << TShiftState(0);
    QTest::newRow("T") << Qt::Key_T << none << 84 << TShiftState(0);
    QTest::newRow("Z") << Qt::Key_Z << none << 90 << TShiftState(0);
    QTest::newRow("shift+A") << Qt::Key_A << Qt::KeyboardModifiers(Qt::ShiftModifier) << 65 << ssShift;
    QTest::newRow("ctrl+Z") << Qt::Key_Z << Qt::KeyboardModifiers(Qt::ControlModifier) << 90 << ssCtrl;
    QTest::newRow("alt+shift+T") << Qt::Key_T << (Qt::AltModifier | Qt::ShiftModifier) << 84 << (ssAlt | ssShift);
    QTest::newRow("digit 0") << Qt::Key_0 << none << 48 << TShiftState(0);
    QTest::newRow("digit 9") << Qt::Key_9 << none << 57 << TShiftState(0);
    QTest::newRow("return") << Qt::Key_Return << none << 13 << TShiftState(0);
    QTest::newRow("F1") << Qt::Key_F1 << none << 0x70 << TShiftState(0);
}

void PlatformFormTest::keysArriveAsVirtualKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, code);
    QFETCH(TShiftState, shift);

    TForm form;
    auto *button = new TButton(&form);
    QList<std::pair<int, TShiftState>> downs;
    QList<std::pair<int, TShiftState>> ups;
    button->OnKeyDown = [&downs](TObject *, WORD &key, TShiftState state) { downs.append({key, state}); };
    button->OnKeyUp = [&ups](TObject *, WORD &key, TShiftState state) { ups.append({key, state}); };

    sendKey(button, QEvent::KeyPress, key, modifiers);
    sendKey(button, QEvent::KeyRelease, key, modifiers);
    QCOMPARE(downs, (QList<std::pair<int, TShiftState>>{{code, shift}}));
    QCOMPARE(ups, (QList<std::pair<int, TShiftState>>{{code, shift}}));
}

void PlatformFormTest::heldKeyRepeatsKeyDownOnly()
{
    TForm form;
    auto *button = new TButton(&form);
    QStringList journal;
    int clicks = 0;
    button->OnKeyDown = [&journal](TObject *, WORD &key, TShiftState) { journal << u"down %1"_s.arg(key); };
    button->OnKeyUp = [&journal](TObject *, WORD &key, TShiftState) { journal << u"up %1"_s.arg(key); };
    button->OnClick = [&clicks](TObject *) { ++clicks; };

    // A held key: its first press, then repeats, each repeat a press that
    // may come with a release flagged as part of the repeat.
    sendKey(button, QEvent::KeyPress, Qt::Key_Space);
    sendKey(button, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, true);
    sendKey(button, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true);
    sendKey(button, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true);
    sendKey(button, QEvent::KeyRelease, Qt::Key_Space);
    QCOMPARE(journal, (QStringList{u"down 32"_s, u"down 32"_s, u"down 32"_s, u"up 32"_s}));
    QCOMPARE(clicks, 1);
}

void PlatformFormTest::focusedButtonIsPressedByKey_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("space") << Qt::Key_Space;
    QTest::newRow("return") << Qt::Key_Return;
    QTest::newRow("enter") << Qt::Key_Enter;
}

void PlatformFormTest::focusedButtonIsPressedByKey()
{
    QFETCH(Qt::Key, key);

    TForm form;
    auto *button = new TButton(&form);
    button->SetBounds(0, 0, 40, 20);
    int clicks = 0;
    int keyDowns = 0;
    button->OnClick = [&clicks](TObject *) { ++clicks; };
    button->OnKeyDown = [&keyDowns](TObject *, WORD &, TShiftState) { ++keyDowns; };
    form.FinishLayout();
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), button);

    QTest::keyClick(form.windowHandle(), key);
    QCOMPARE(clicks, 1);
    QCOMPARE(keyDowns, 1);
}

void PlatformFormTest::buttonWithoutOnClickDoesNothing()
{
    RecordedBoxes recorded;
    TForm form;
    auto *button = new TButton(&form);
    button->SetBounds(0, 0, 40, 20);
    form.FinishLayout();
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(recorded.boxes.size(), 0);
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

// ---- errors ----

void PlatformFormTest::errorInHandlerIsShownAndProgramGoesOn_data()
{
    QTest::addColumn<FailingHandler>("handler");
    QTest::newRow("OnTimer") << FailingHandler::OnTimer;
    QTest::newRow("OnKeyDown") << FailingHandler::OnKeyDown;
    QTest::newRow("OnKeyUp") << FailingHandler::OnKeyUp;
    QTest::newRow("OnMouseDown") << FailingHandler::OnMouseDown;
    QTest::newRow("OnMouseUp") << FailingHandler::OnMouseUp;
    QTest::newRow("OnClick of a picture") << FailingHandler::PictureOnClick;
    QTest::newRow("OnClick of a button") << FailingHandler::ButtonOnClick;
    QTest::newRow("OnShow") << FailingHandler::OnShow;
}

void PlatformFormTest::errorInHandlerIsShownAndProgramGoesOn()
{
    QFETCH(FailingHandler, handler);

    RecordedBoxes recorded;
    TForm form;
    TImage *picture = addPicture(&form, u"picture"_s, {0, 0, 50, 50}, Qt::gray);
    auto *button = new TButton(&form);
    button->SetBounds(60, 0, 40, 20);
    auto *timer = new TTimer(&form);
    timer->SetEnabled(true);
    form.FinishLayout();

    int calls = 0;
    // Reads a number that is none, as the program would from a bad caption;
    // the statement after it must not run.
    int reachedEnd = 0;
    const auto fail = [&calls, &reachedEnd] {
        ++calls;
        StrToInt(u"PO"_s);
        ++reachedEnd;
    };
    const TNotifyEvent notify = [fail](TObject *) { fail(); };
    const TKeyEvent key = [fail](TObject *, WORD &, TShiftState) { fail(); };
    const TMouseEvent mouse = [fail](TObject *, TMouseButton, TShiftState, int, int) { fail(); };

    std::function<void()> trigger;
    switch (handler) {
    case FailingHandler::OnTimer:
        timer->OnTimer = notify;
        trigger = [timer] { timer->Fire(); };
        break;
    case FailingHandler::OnKeyDown:
        button->OnKeyDown = key;
        trigger = [button] { QTest::keyClick(button, Qt::Key_T); };
        break;
    case FailingHandler::OnKeyUp:
        button->OnKeyUp = key;
        trigger = [button] { QTest::keyClick(button, Qt::Key_T); };
        break;
    case FailingHandler::OnMouseDown:
        picture->OnMouseDown = mouse;
        trigger = [&form] { QTest::mouseClick(&form, Qt::LeftButton, Qt::NoModifier, {25, 25}); };
        break;
    case FailingHandler::OnMouseUp:
        picture->OnMouseUp = mouse;
        trigger = [&form] { QTest::mouseClick(&form, Qt::LeftButton, Qt::NoModifier, {25, 25}); };
        break;
    case FailingHandler::PictureOnClick:
        picture->OnClick = notify;
        trigger = [&form] { QTest::mouseClick(&form, Qt::LeftButton, Qt::NoModifier, {25, 25}); };
        break;
    case FailingHandler::ButtonOnClick:
        button->OnClick = notify;
        trigger = [button] { QTest::mouseClick(button, Qt::LeftButton); };
        break;
    case FailingHandler::OnShow:
        form.OnShow = notify;
        trigger = [&form] { form.Show(); };
        break;
    }

    trigger();
    QCOMPARE(calls, 1);
    QCOMPARE(reachedEnd, 0);
    QCOMPARE(recorded.boxes.size(), 1);
    const MessageBoxRecord box = recorded.boxes.first();
    QVERIFY(box.error);
    QCOMPARE(box.caption, Application->Title());
    QCOMPARE(box.text, u"'PO' ist kein gültiger Integerwert."_s);

    // The program goes on: the next event reaches the handler again.
    trigger();
    QCOMPARE(calls, 2);
    QCOMPARE(recorded.boxes.size(), 2);
    QVERIFY(timer->Enabled());
    if (handler == FailingHandler::OnShow) {
        QVERIFY(form.isVisible());
    }
}

namespace {

// A list of 100 px inside its frame, five rows of 20 px, holding entries
// "0" to "count - 1".
std::unique_ptr<TForm> listForm(int count, TListBox *&list)
{
    auto form = std::make_unique<TForm>();
    list = new TListBox(form.get());
    list->SetItemHeight(20);
    list->SetBounds(0, 0, 80, 100 + 2 * list->frameWidth());
    for (int i = 0; i < count; ++i) {
        list->Items()->Add(QString::number(i));
    }
    form->FinishLayout();
    return form;
}

} // namespace

void PlatformFormTest::listKeepsSelectionInView_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("selections");
    QTest::addColumn<int>("top");

    QTest::newRow("fits, nothing scrolls") << 5 << QList<int>{4} << 0;
    QTest::newRow("newest at the bottom") << 100'000 << QList<int>{99'999} << 99'995;
    QTest::newRow("back to the first") << 50 << QList<int>{49, 0} << 0;
    QTest::newRow("row above the view comes in at the top") << 50 << QList<int>{49, 30} << 30;
    QTest::newRow("row in view leaves it still") << 50 << QList<int>{49, 46} << 45;
    QTest::newRow("row below the view comes in at the bottom") << 50 << QList<int>{0, 12} << 8;
}

void PlatformFormTest::listKeepsSelectionInView()
{
    QFETCH(int, count);
    QFETCH(QList<int>, selections);
    QFETCH(int, top);

    TListBox *list = nullptr;
    const auto form = listForm(count, list);
    for (int index : selections) {
        list->SetItemIndex(index);
        QCOMPARE(list->ItemIndex(), index);
    }
    QCOMPARE(list->TopIndex(), top);
    // The selection lies wholly inside the viewport.
    const QRect rect = list->ItemRect(list->ItemIndex());
    QVERIFY(rect.top() >= 0);
    QVERIFY(rect.bottom() < 100);
}

void PlatformFormTest::listMovesSelectionByKey_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");

    QTest::newRow("down from nothing") << -1 << int(Qt::Key_Down) << 0;
    QTest::newRow("down") << 3 << int(Qt::Key_Down) << 4;
    QTest::newRow("down at the end") << 19 << int(Qt::Key_Down) << 19;
    QTest::newRow("up") << 3 << int(Qt::Key_Up) << 2;
    QTest::newRow("up at the start") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("page down") << 3 << int(Qt::Key_PageDown) << 7;
    QTest::newRow("page up near the start") << 2 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("home") << 12 << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << 2 << int(Qt::Key_End) << 19;
}

void PlatformFormTest::listMovesSelectionByKey()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    TListBox *list = nullptr;
    const auto form = listForm(20, list);
    list->SetItemIndex(from);
    sendKey(list, QEvent::KeyPress, Qt::Key(key));
    QCOMPARE(list->ItemIndex(), to);
    QVERIFY(list->ItemRect(to).top() >= 0 && list->ItemRect(to).bottom() < 100);
}

void PlatformFormTest::listSelectsRowUnderPress()
{
    TListBox *list = nullptr;
    const auto form = listForm(30, list);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    list->SetItemIndex(29);
    // The third row in view, 25..29 being in view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 2 * 20 + 5));
    QCOMPARE(list->ItemIndex(), 27);
    // A press below the last entry, or with another button, leaves it.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    QCOMPARE(list->ItemIndex(), 27);
    list->Clear();
    QCOMPARE(list->ItemIndex(), -1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(list->ItemIndex(), -1);
    QCOMPARE(list->TopIndex(), 0);
}

void PlatformFormTest::listRefusesIndexOutside()
{
    TListBox *list = nullptr;
    const auto form = listForm(3, list);
    list->SetItemIndex(1);
    list->SetItemIndex(3);
    QCOMPARE(list->ItemIndex(), -1);
    QCOMPARE(list->Items()->Strings(2), u"2"_s);
    QVERIFY_THROWS_EXCEPTION(Exception, list->Items()->Strings(3));
    QVERIFY_THROWS_EXCEPTION(Exception, list->Items()->Strings(-1));
}

void PlatformFormTest::focusIsMarked_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("selected");
    QTest::newRow("empty list") << u"list"_s << 0 << -1;
    QTest::newRow("list with a selected row") << u"list"_s << 3 << 2;
    QTest::newRow("list scrolled to its newest row") << u"list"_s << 40 << 39;
    QTest::newRow("combo box") << u"combo"_s << 0 << -1;
}

// A list box or combo box that holds the focus looks different from one
// that does not, also when a click put the focus there: the solver can see
// where the keys went.
void PlatformFormTest::focusIsMarked()
{
    QFETCH(QString, control);
    QFETCH(int, entries);
    QFETCH(int, selected);

    TForm form;
    auto *button = new TButton(&form);
    button->SetBounds(0, 0, 40, 20);
    TListBox *list = nullptr;
    QWidget *target = nullptr;
    if (control == u"list"_s) {
        list = new TListBox(&form);
        list->SetBounds(50, 0, 80, 100);
        list->SetColor(0xCCCCCC);
        target = list;
    } else {
        auto *combo = new TComboBox(&form);
        combo->SetBounds(50, 0, 89, 26);
        combo->SetColor(0xCCCCCC);
        target = combo;
    }
    form.FinishLayout();
    for (int i = 0; i < entries; ++i) {
        list->Items()->Add(QString::number(i));
    }
    if (list) {
        list->SetItemIndex(selected);
    }
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(button->hasFocus());
    const QImage unfocused = target->grab().toImage();

    target->setFocus(Qt::MouseFocusReason);
    QVERIFY(target->hasFocus());
    QVERIFY(target->grab().toImage() != unfocused);

    button->setFocus(Qt::MouseFocusReason);
    QCOMPARE(target->grab().toImage(), unfocused);
}

QTEST_MAIN(PlatformFormTest)
#include "platform_form_test.moc"
