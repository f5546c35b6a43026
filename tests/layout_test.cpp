// SPDX-License-Identifier: GPL-3.0-or-later
// The window as laid out: every control's class, place, look and content at
// start, what lies over what, the tab stops, and the clock's leading zeros.
// The expected values are written out here, one row per control in creation
// order, so that a slip in the window's own table shows up as a difference.
#include "form_fixture.h"
#include "platform/lifecycle/desktop_identity.h"

#include "scramble/turns/turns.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QScrollBar>

#include <vector>

using namespace Qt::StringLiterals;
using widget_helpers::controlOf;

namespace {

// What controls() compares of a control's font. Pictures and timers have no font check, so their
// rows pass empty braces and carry these defaults unread.
struct FontLook
{
    QString face;
    int height = 11;
    TFontStyles style = 0;
    TColor color = clWindowText;
};

// The two face names stand before the looks built from them, because objects at namespace scope in
// one file are initialised from top to bottom.
const QString digital = u"Digital Readout Upright"_s;
const QString arial = u"Arial"_s;
// Serves twice: as the look of ALG and the panels in the table, and in window() as the font of the
// form itself.
const FontLook formFont{u"MS Sans Serif"_s, 11, 0, clWindowText};
const FontLook digitFont{digital, 96, 0, clRed};
// A heading is two labels with the same text: this white one and a grey one created before it, 2
// px further right and down. Label2 at (11, 39) thus lies over Label1 at (13, 41).
const FontLook headingFront{arial, 15, fsBold | fsItalic, clWhite};
const FontLook headingShadow{arial, 15, fsBold | fsItalic, clGray};
const FontLook valueFont{arial, 15, fsBold, clWindowText};
// Differs from valueFont in the colour constant alone. controls() compares the constants
// themselves, so a row has to use the look whose constant the window sets.
const FontLook valueBlack{arial, 15, fsBold, clBlack};
const FontLook smallDigitFont{digital, 29, 0, clRed};
const FontLook signalFont{arial, 48, 0, clRed};
const FontLook diverFont{arial, 16, fsBold, clGreen};
const FontLook buttonFont{arial, 11, 0, clBlack};

// The background picture's panel grey.
constexpr TColor backgroundGrey = 13421772;

// Bits that a row joins with |, kept in a plain unsigned. A label with neither Centred nor
// RightJustified is expected left-aligned, and one without FixedSize is expected to size itself to
// its text.
enum Look : unsigned
{
    Plain = 0,
    Transparent = 1,
    Grey = 2, // opaque in the background grey
    Centred = 4,
    RightJustified = 8,
    FixedSize = 16,
    Hidden = 32,
};

// Which handlers a control must have, and by their absence which it must not have. Mouse and Keys
// each stand for a pair that is checked one by one, so a button with OnKeyDown but no OnKeyUp
// fails.
enum Events : unsigned
{
    NoEvents = 0,
    Click = 1,
    Mouse = 2, // OnMouseDown and OnMouseUp
    Keys = 4,  // OnKeyDown and OnKeyUp
    Tick = 8,
};

// One row of the table. The helpers below fill it by position, so the order of the fields is part
// of how they work: a field put in the middle shifts the values behind it.
struct ExpectedControl
{
    // The object name, by which controls() finds the control and topmost() reports it.
    QString name;
    // The exact class name as the meta object gives it; isGraphic() and isWindowed() sort the rows
    // by it.
    QString kind;
    // In the form's client coordinates. Timers have no place, and their empty rectangle is not
    // compared.
    QRect bounds;
    QString caption;
    FontLook font;
    unsigned look = Plain;
    int tabOrder = -1; // -1: not a tab stop
    unsigned interval = 0;
    unsigned events = NoEvents;
};

// Tab order, interval and events stay at their defaults: a label is no tab stop, and controls()
// demands that it has no mouse handler.
ExpectedControl label(const QString &name, QRect bounds, const QString &caption, const FontLook &font, unsigned look)
{
    return {name, u"TLabel"_s, bounds, caption, font, look};
}

// Caption and font stay empty because controls() compares neither for a picture; it checks that
// the picture is there and has exactly the size of its bounds.
ExpectedControl picture(const QString &name, QRect bounds, unsigned look = Plain, unsigned events = NoEvents)
{
    return {name, u"TImage"_s, bounds, {}, {}, look, -1, 0, events};
}

// Takes no look flags: controls() expects a windowed control to be visible whatever its row says,
// so Plain is filled in.
ExpectedControl windowed(const QString &name, const QString &kind, QRect bounds, const QString &caption,
                         const FontLook &font, int tabOrder, unsigned events = NoEvents)
{
    return {name, kind, bounds, caption, font, Plain, tabOrder, 0, events};
}

// The -1 makes controls() ask for more than a missing tab stop: the panel's focus policy must be
// Qt::NoFocus too.
ExpectedControl panel(const QString &name, QRect bounds)
{
    return {name, u"TPanel"_s, bounds, {}, formFont, Plain, -1};
}

// The interval is the value that tells the two timers apart; controls() also wants each of them
// stopped and with a handler.
ExpectedControl timer(const QString &name, unsigned interval)
{
    return {name, u"TTimer"_s, {}, {}, {}, Plain, -1, interval, Tick};
}

// All 66 controls in creation order.
const std::vector<ExpectedControl> &expectedControls()
{
    // Built at the first call and shared from then on. The order of the rows matters: stacking()
    // compares it with the form's own, and it decides what covers what. LB_03, the minutes'
    // leading zero at 211 to 253, comes before LB_MINUTEN, so a two-digit value that grows left to
    // 211 hides it. A control added to the window needs its row at the place where it is created,
    // and new totals in stacking().
    static const std::vector<ExpectedControl> controls = {
        label(u"LB_SIG"_s, {744, 32, 19, 33}, u"*"_s, signalFont, Transparent | FixedSize),
        picture(u"Image2"_s, {0, 0, 782, 289}, Plain, Click),
        label(u"Label10"_s, {130, 65, 63, 17}, u"Average:"_s, headingShadow, Transparent | Centred),
        picture(u"B_GA"_s, {738, 104, 17, 17}),
        picture(u"B_GR"_s, {752, 80, 17, 17}, Hidden),
        picture(u"B_R"_s, {738, 104, 17, 17}, Hidden),
        picture(u"B_GA1"_s, {752, 80, 17, 17}),
        label(u"LB_03"_s, {211, 63, 42, 83}, u"0"_s, digitFont, Transparent | RightJustified),
        label(u"LB_MINUTEN"_s, {253, 63, 42, 83}, u"0"_s, digitFont, Grey | RightJustified),
        label(u"LB_POIN02"_s, {294, 44, 12, 83}, u":"_s, digitFont, Transparent),
        label(u"LB_02"_s, {305, 63, 42, 83}, u"0"_s, digitFont, Transparent | RightJustified),
        label(u"LB_ZEHNER"_s, {399, 63, 42, 83}, u"0"_s, digitFont, Transparent | RightJustified),
        picture(u"B_HR"_s, {251, 197, 215, 90}, Hidden),
        picture(u"B_HG"_s, {251, 197, 215, 92}, Hidden),
        label(u"Label1"_s, {13, 41, 104, 17}, u"Sesson Times:"_s, headingShadow, Transparent),
        label(u"Label2"_s, {11, 39, 104, 17}, u"Sesson Times:"_s, headingFront, Transparent),
        label(u"LB_ZUEGE"_s, {128, 172, 4, 18}, QString(), valueFont, Transparent | Centred),
        label(u"Label3"_s, {130, 145, 76, 17}, u"Algorithm:"_s, headingShadow, Transparent | Centred),
        label(u"Label4"_s, {128, 143, 76, 17}, u"Algorithm:"_s, headingFront, Transparent | Centred),
        label(u"Label5"_s, {130, 193, 71, 17}, u"Averages:"_s, headingShadow, Transparent | Centred),
        label(u"Label6"_s, {128, 191, 71, 17}, u"Averages:"_s, headingFront, Transparent | Centred),
        label(u"LB_CUBES"_s, {128, 259, 4, 18}, QString(), valueFont, Transparent),
        label(u"Label11"_s, {130, 103, 49, 17}, u"Single:"_s, headingShadow, Transparent | Centred),
        label(u"Label12"_s, {128, 63, 63, 17}, u"Average:"_s, headingFront, Transparent | Centred),
        label(u"Label13"_s, {120, 184, 4, 18}, QString(), valueFont, Transparent),
        label(u"Label14"_s, {128, 232, 4, 18}, QString(), valueFont, Transparent),
        label(u"Label7"_s, {130, 41, 102, 17}, u"Sesson best's:"_s, headingShadow, Transparent | Centred),
        label(u"Label8"_s, {128, 39, 102, 17}, u"Sesson best's:"_s, headingFront, Transparent | Centred),
        label(u"Label9"_s, {128, 101, 49, 17}, u"Single:"_s, headingFront, Transparent | Centred),
        label(u"LB_SA"_s, {128, 82, 4, 18}, QString(), valueFont, Transparent),
        label(u"Label16"_s, {458, 43, 107, 17}, u"Personal best's"_s, headingShadow, Transparent | Centred),
        label(u"Label17"_s, {456, 41, 107, 17}, u"Personal best's"_s, headingFront, Transparent | Centred),
        label(u"LB_SS"_s, {128, 120, 4, 18}, QString(), valueFont, Transparent),
        label(u"Label19"_s, {130, 239, 100, 17}, u"Cubes solved:"_s, headingShadow, Transparent | Centred),
        label(u"Label20"_s, {128, 237, 100, 17}, u"Cubes solved:"_s, headingFront, Transparent | Centred),
        label(u"LB_PA"_s, {512, 82, 4, 18}, QString(), valueFont, Transparent),
        label(u"Label24"_s, {522, 103, 49, 17}, u"Single:"_s, headingShadow, Transparent | Centred),
        label(u"Label25"_s, {520, 101, 49, 17}, u"Single:"_s, headingFront, Transparent | Centred),
        label(u"LB_PS"_s, {512, 120, 4, 18}, QString(), valueBlack, Transparent),
        label(u"Label22"_s, {506, 65, 63, 17}, u"Average:"_s, headingShadow, Transparent | Centred),
        label(u"Label21"_s, {504, 63, 63, 17}, u"Average:"_s, headingFront, Transparent | Centred),
        label(u"Label18"_s, {530, 193, 116, 17}, u"Sesson average:"_s, headingShadow, Transparent | Centred),
        label(u"Label15"_s, {528, 191, 116, 17}, u"Sesson average:"_s, headingFront, Transparent | Centred),
        label(u"LB_SAA"_s, {592, 218, 4, 18}, QString(), valueFont, Transparent),
        picture(u"IM1"_s, {731, 127, 47, 19}, Plain, Mouse),
        label(u"LB_HUNDER"_s, {441, 63, 42, 83}, u"0"_s, digitFont, Grey | RightJustified),
        label(u"LB_SEKUNDEN"_s, {347, 63, 42, 83}, u"0"_s, digitFont, Grey | RightJustified),
        label(u"LB_POIN01"_s, {388, 44, 12, 83}, u":"_s, digitFont, Grey),
        label(u"Label23"_s, {389, 121, 13, 25}, QString(), smallDigitFont, Grey | Centred),
        label(u"LB_DIVER"_s, {309, 48, 4, 19}, QString(), diverFont, Transparent),
        picture(u"IM_D1"_s, {731, 146, 47, 19}, Plain, Mouse),
        picture(u"IM_P1"_s, {731, 165, 47, 19}, Plain, Mouse),
        picture(u"IM_E1"_s, {731, 184, 47, 19}, Plain, Mouse),
        windowed(u"ALG"_s, u"TButton"_s, {24, 112, 33, 25}, u"ALG"_s, formFont, 10, Click),
        windowed(u"BTN_START"_s, u"TButton"_s, {16, 176, 57, 25}, u"START"_s, buttonFont, 0, Keys),
        windowed(u"LBOX_ZEIT"_s, u"TListBox"_s, {11, 58, 102, 220}, QString(), valueBlack, 1),
        panel(u"Panel1"_s, {11, 58, 103, 4}),
        windowed(u"ComboBox1"_s, u"TComboBox"_s, {128, 211, 89, 26}, QString(), valueFont, 3),
        panel(u"Panel2"_s, {128, 162, 81, 4}),
        panel(u"Panel3"_s, {128, 210, 89, 4}),
        panel(u"Panel5"_s, {128, 58, 105, 4}),
        panel(u"Panel4"_s, {456, 58, 113, 4}),
        panel(u"Panel6"_s, {128, 256, 97, 4}),
        panel(u"Panel7"_s, {528, 210, 121, 4}),
        timer(u"Timer1"_s, 1),
        timer(u"Timer2"_s, 2000),
    };
    return controls;
}

// Labels and pictures are drawn by the form and are no widgets of their own, so they lie beneath
// the windowed controls wherever the two overlap.
bool isGraphic(const ExpectedControl &want)
{
    return want.kind == u"TLabel"_s || want.kind == u"TImage"_s;
}

// Defined by what is left over: a kind that is neither graphic nor a timer counts as windowed, so
// a new kind of control without a window has to be named in one of these two functions.
bool isWindowed(const ExpectedControl &want)
{
    return !isGraphic(want) && want.kind != u"TTimer"_s;
}

// A label whose size comes from a face of this machine rather than from the
// program's own clock font: its size may differ from the table by a few pixels.
bool measuredOnThisMachine(const ExpectedControl &want)
{
    // LB_SIG is in Arial as well, but its size is fixed, so it is compared to the pixel like the
    // labels in the clock font.
    return want.kind == u"TLabel"_s && want.font.face == arial && !(want.look & FixedSize);
}

// The control a mouse press at a point of the client area reaches.
QString topmostAt(const TForm1 &form, QPoint point)
{
    // Widgets come first because they lie above what the form draws itself. childAt() can answer
    // with an inner widget, such as the list's viewport, and controlOf() leads from there to the
    // control whose name is wanted.
    if (QWidget *window = controlOf(form, form.childAt(point))) {
        return window->objectName();
    }
    // No widget here, so the drawn controls decide. A point that hits none of them gives an empty
    // name.
    const TGraphicControl *graphic = form.GraphicControlAt(point);
    return graphic ? graphic->objectName() : QString();
}

// The red ink of a clock cell, as a mask: where the digits were drawn.
QImage inkOf(const QImage &shot, QRect cell)
{
    // One bit per pixel, relative to the cell's corner: two cells of the same size give equal
    // masks when the same digit is drawn in them, wherever they lie. A new QImage holds undefined
    // pixels, hence the fill.
    QImage mask(cell.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QColor c = shot.pixelColor(cell.left() + x, cell.top() + y);
            // Red must lead both other channels by more than 60. The panel grey (204, 204, 204)
            // leads by 0 and is no ink; a smoothed edge halfway between it and pure red, about
            // (229, 102, 102), leads by 127 and counts.
            if (c.red() > c.green() + 60 && c.red() > c.blue() + 60) {
                mask.setPixel(x, y, 1);
            }
        }
    }
    return mask;
}

// An index in a mono image is 0 or 1, so the sum is the number of inked pixels.
int inkPixels(const QImage &mask)
{
    int count = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            count += mask.pixelIndex(x, y);
        }
    }
    return count;
}

} // namespace

// Lets a test data column hold the struct, as addColumn() and QFETCH pass values through Qt's meta
// types. The macro specialises a Qt template, so it stands outside the unnamed namespace and after
// the complete type.
Q_DECLARE_METATYPE(ExpectedControl)

class LayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a slot ending in _data first and then the slot of the same name once for each
    // row it added. The pairs are joined by name alone, so both have to be renamed together.
    void controls_data();
    void controls();
    void window();
    void desktopIdentity();
    void stacking();
    void topmost_data();
    void topmost();
    void laterPictureCoversEarlier();
    void tabCycle();
    void listShowsTwelveRows();
    void widestScrambleStaysInside();
    void valueLabelKeepsRightEdge_data();
    void valueLabelKeepsRightEdge();
    void displayReadsTwoDigitsPerField_data();
    void displayReadsTwoDigitsPerField();
};

// The control's name becomes the row's tag, so a failure names the control, and a single one can
// be run as controls:LB_SIG.
void LayoutTest::controls_data()
{
    QTest::addColumn<ExpectedControl>("want");
    for (const ExpectedControl &want : expectedControls()) {
        QTest::newRow(qPrintable(want.name)) << want;
    }
}

// Builds a new form for each row, so no control sees what another row did. The class is compared
// first, and the casts below then choose the checks that fit it.
void LayoutTest::controls()
{
    QFETCH(ExpectedControl, want);
    FormFixture fixture;
    // The clock font is registered as the window is shown; sizes are read after.
    fixture.start();
    TForm1 &form = fixture.window();

    // Direct children only, and exactly one: a control that is missing, created twice under one
    // name or placed inside another control fails here.
    const auto found = form.findChildren<QObject *>(want.name, Qt::FindDirectChildrenOnly);
    QCOMPARE(found.size(), 1);
    QObject *object = found.front();
    // Compared by name because the casts below would also accept a class derived from the expected
    // one.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), want.kind);

    if (auto *labelControl = qobject_cast<TLabel *>(object)) {
        if (want.name == u"LB_ZUEGE"_s) {
            // FormShow put the first scramble there; the rest of the label is as created.
            QCOMPARE(labelControl->Caption().size(), 75);
            // The corner holds for any scramble. The width follows the text, which differs from
            // run to run, so the size is left out.
            QCOMPARE(labelControl->Left(), want.bounds.left());
            QCOMPARE(labelControl->Top(), want.bounds.top());
        } else {
            QCOMPARE(labelControl->Caption(), want.caption);
            if (measuredOnThisMachine(want)) {
                QCOMPARE(labelControl->Left(), want.bounds.left());
                QCOMPARE(labelControl->Top(), want.bounds.top());
                // Three pixels either way: a heading 104 wide in the table passes from 101 to 107.
                QVERIFY2(qAbs(labelControl->Width() - want.bounds.width()) <= 3,
                         qPrintable(u"width %1"_s.arg(labelControl->Width())));
                QVERIFY2(qAbs(labelControl->Height() - want.bounds.height()) <= 3,
                         qPrintable(u"height %1"_s.arg(labelControl->Height())));
            } else {
                // Clock font and fixed-size labels do not depend on the machine's Arial, so
                // position and size must match exactly.
                QCOMPARE(labelControl->BoundsRect(), want.bounds);
            }
        }
        QCOMPARE(labelControl->Visible(), !(want.look & Hidden));
        QCOMPARE(labelControl->AutoSize(), !(want.look & FixedSize));
        QCOMPARE(labelControl->Transparent(), bool(want.look & Transparent));
        // The colour matters for opaque labels, whose background is painted; for a transparent one
        // it is not compared.
        if (want.look & Grey) {
            QCOMPARE(labelControl->Color(), backgroundGrey);
        }
        // Centred is asked first and would win if a row had both flags; no row does.
        const TAlignment alignment = want.look & Centred          ? taCenter
                                     : want.look & RightJustified ? taRightJustify
                                                                  : taLeftJustify;
        QCOMPARE(labelControl->Alignment(), alignment);
        QCOMPARE(labelControl->Font()->Name(), want.font.face);
        QCOMPARE(labelControl->Font()->Height(), want.font.height);
        QCOMPARE(labelControl->Font()->Style(), want.font.style);
        QCOMPARE(labelControl->Font()->Color(), want.font.color);
        QVERIFY(!labelControl->OnClick && !labelControl->OnMouseDown && !labelControl->OnMouseUp);
    } else if (auto *image = qobject_cast<TImage *>(object)) {
        QCOMPARE(image->BoundsRect(), want.bounds);
        QVERIFY(!image->Picture().isNull());
        // The picture is as large as the control, so it is shown pixel for pixel.
        // laterPictureCoversEarlier() relies on this when it compares the screen with the
        // pictures.
        QCOMPARE(image->Picture().size(), want.bounds.size());
        QCOMPARE(image->Visible(), !(want.look & Hidden));
        // Handlers are compared as set or not set, which catches a missing one and a surplus one,
        // but not which function is behind it.
        QCOMPARE(bool(image->OnClick), bool(want.events & Click));
        QCOMPARE(bool(image->OnMouseDown), bool(want.events & Mouse));
        QCOMPARE(bool(image->OnMouseUp), bool(want.events & Mouse));
    } else if (auto *clock = qobject_cast<TTimer *>(object)) {
        QCOMPARE(clock->Interval(), want.interval);
        // Both timers stand still once the form is shown; the clock's starts with the stopwatch,
        // not with the window.
        QVERIFY(!clock->Enabled());
        QVERIFY(bool(clock->OnTimer));
    } else {
        // dynamic_cast can cross from the QObject to the TWinControl side of the object. QVERIFY
        // leaves the test when the result is null, before it is used.
        auto *control = dynamic_cast<TWinControl *>(object);
        QVERIFY(control);
        QCOMPARE(QRect(control->Left(), control->Top(), control->Width(), control->Height()), want.bounds);
        QVERIFY(control->Visible());
        QCOMPARE(control->TabStop(), want.tabOrder >= 0);
        if (want.tabOrder >= 0) {
            QCOMPARE(control->TabOrder(), want.tabOrder);
        } else {
            // Without a focus policy neither Tab nor a click can take the focus away from the
            // START button.
            QCOMPARE(control->Widget()->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(control->Font()->Name(), want.font.face);
        QCOMPARE(control->Font()->Height(), want.font.height);
        QCOMPARE(control->Font()->Style(), want.font.style);
        QCOMPARE(control->Font()->Color(), want.font.color);
        if (auto *button = qobject_cast<TButton *>(object)) {
            QCOMPARE(button->Caption(), want.caption);
            QCOMPARE(bool(button->OnClick), bool(want.events & Click));
            QCOMPARE(bool(button->OnKeyDown), bool(want.events & Keys));
            QCOMPARE(bool(button->OnKeyUp), bool(want.events & Keys));
        } else if (auto *list = qobject_cast<TListBox *>(object)) {
            QCOMPARE(list->Items()->Count(), 0);
            // The same grey as backgroundGrey: 13421772 is 0xCCCCCC, which is 204 in each channel.
            // The list and the combo box blend into the background picture this way.
            QCOMPARE(list->palette().color(QPalette::Base), QColor(204, 204, 204));
        } else if (auto *combo = qobject_cast<TComboBox *>(object)) {
            QCOMPARE(combo->count(), 0);
            QVERIFY(combo->isEditable());
            QVERIFY(combo->currentText().isEmpty());
            QCOMPARE(combo->palette().color(QPalette::Base), QColor(204, 204, 204));
        } else if (auto *strip = qobject_cast<TPanel *>(object)) {
            QCOMPARE(strip->Color(), clYellow);
        }
    }
}

// Reads the form without start(), so size, frame, font and icon have to be right from its
// construction on.
void LayoutTest::window()
{
    FormFixture fixture;
    TForm1 &form = fixture.window();
    QCOMPARE(form.Caption(), u"Velantropic Timer"_s);
    QCOMPARE(form.size(), QSize(782, 289));
    // A dialog frame: the size is fixed and there is no minimize or maximize box.
    QCOMPARE(form.minimumSize(), QSize(782, 289));
    // Equal to the minimum and to the size itself, which leaves the user nothing to drag. Image2
    // has the same 782 by 289 and so fills the form.
    QCOMPARE(form.maximumSize(), QSize(782, 289));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.Font()->Name(), formFont.face);
    QCOMPARE(form.Font()->Height(), formFont.height);
    // The global pointer has to name this very form, not merely one like it.
    QCOMPARE(Form1, &form);
    // The window's icon is the application's at every size a desktop asks
    // for, each drawn at its size: the same pictures as the menu icons.
    const QIcon icon = form.windowIcon();
    // QCOMPARE on lists also compares the order, so the sizes have to be added from small to
    // large.
    QCOMPARE(icon.availableSizes(),
             QList<QSize>({{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        // Both sides are brought to one pixel format, since images in different formats compare as
        // unequal even where they look the same.
        const QImage shown = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage menu = QImage(u":/artwork/icon_%1.png"_s.arg(size)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(shown == menu, qPrintable(u"the %1 px window icon is not the menu icon"_s.arg(size)));
    }
}

void LayoutTest::desktopIdentity()
{
    // The desktop file name belongs to the application and not to a window, so it stays set for
    // the tests that run after this one.
    SetUpDesktopIdentity();
    const QString id = QGuiApplication::desktopFileName();
    // The id is also the base name of both files checked below: a new id means renaming the
    // .desktop and the .metainfo.xml file with it.
    QCOMPARE(id, u"io.github.kronolux.Kronolux"_s);
    // The window names the menu entry and the metadata that are installed.
    QVERIFY(QFile::exists(QStringLiteral(KX_APP_SOURCE_DIR) + u'/' + id + u".desktop"_s));
    QVERIFY(QFile::exists(QStringLiteral(KX_APP_SOURCE_DIR) + u'/' + id + u".metainfo.xml"_s));
}

// Compares the table's order with the form's in two separate sequences, drawn controls and
// widgets, since a widget lies above a drawn control whichever was created first.
void LayoutTest::stacking()
{
    FormFixture fixture;
    const TForm1 &form = fixture.window();

    QStringList expectedGraphics, expectedWindows;
    int labels = 0, pictures = 0, timers = 0;
    for (const ExpectedControl &want : expectedControls()) {
        if (isGraphic(want)) {
            expectedGraphics << want.name;
        } else if (isWindowed(want)) {
            expectedWindows << want.name;
        }
        // Each comparison adds 0 or 1, so the three sums count the rows of a kind.
        labels += want.kind == u"TLabel"_s;
        pictures += want.kind == u"TImage"_s;
        timers += want.kind == u"TTimer"_s;
    }
    // Pins the table itself, so that a lost row is noticed: 42 labels, 11 pictures and 2 timers
    // leave 11 windowed controls out of 66.
    QCOMPARE(expectedControls().size(), size_t(66));
    QCOMPARE(labels, 42);
    QCOMPARE(pictures, 11);
    QCOMPARE(timers, 2);

    // Labels and pictures are drawn, and take the mouse, in creation order.
    QStringList graphics;
    for (const TGraphicControl *control : form.GraphicControls()) {
        graphics << control->objectName();
    }
    QCOMPARE(graphics, expectedGraphics);

    // Windowed controls stack as siblings: a later one lies above an earlier one.
    QStringList windows;
    // Qt keeps sibling widgets in this list from the lowest to the topmost, and raise() or lower()
    // would move them in it. Timers are children as well and are skipped here.
    for (const QObject *child : form.children()) {
        if (child->isWidgetType()) {
            windows << child->objectName();
        }
    }
    QCOMPARE(windows, expectedWindows);

    // The rest of the form's children are the two timers and nothing else.
    QCOMPARE(form.findChildren<TTimer *>(Qt::FindDirectChildrenOnly).size(), 2);
}

void LayoutTest::topmost_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("allLampsShown");
    QTest::addColumn<QString>("expected");
    // The point lies inside LB_SIG (744 to 762 across, 32 to 64 down). LB_SIG is the first control
    // created and Image2, which fills the form, the second, so the picture gets the press.
    QTest::newRow("signal flag beneath the background") << QPoint(753, 48) << false << u"Image2"_s;
    QTest::newRow("grey lower lamp") << QPoint(746, 112) << false << u"B_GA"_s;
    // B_GA and B_R share one place. Hidden, B_R gives way, as in the row above; shown, it wins
    // because it was created later.
    QTest::newRow("red lamp over grey") << QPoint(746, 112) << true << u"B_R"_s;
    // The opposite order to the lower lamp: B_GR comes before B_GA1, so showing it changes nothing
    // while B_GA1 is visible.
    QTest::newRow("grey upper lamp over green") << QPoint(760, 88) << true << u"B_GA1"_s;
    QTest::newRow("hidden hand pads") << QPoint(300, 250) << false << u"Image2"_s;
    // The list spans 11 to 112 across and 58 to 277 down and covers both buttons. They are out of
    // the mouse's reach but keep their tab stops.
    QTest::newRow("START beneath the list") << QPoint(44, 188) << false << u"LBOX_ZEIT"_s;
    QTest::newRow("ALG beneath the list") << QPoint(40, 124) << false << u"LBOX_ZEIT"_s;
    // Panel1 starts at 58 and is 4 px high, so 61 is its last row and 62, in the next row, belongs
    // to the list.
    QTest::newRow("underline over the list's top") << QPoint(50, 61) << false << u"Panel1"_s;
    QTest::newRow("list below its underline") << QPoint(50, 62) << false << u"LBOX_ZEIT"_s;
    // Panel3 covers rows 210 to 213 and the combo box starts at 211, so the strip hides the box's
    // first three rows.
    QTest::newRow("underline over the combo box's top") << QPoint(150, 212) << false << u"Panel3"_s;
    QTest::newRow("combo box below its underline") << QPoint(150, 214) << false << u"ComboBox1"_s;
    QTest::newRow("minutes over their leading zero") << QPoint(260, 100) << false << u"LB_MINUTEN"_s;
    // Both headings contain this point; the front one is created second and takes it.
    QTest::newRow("shadow beneath front heading") << QPoint(20, 45) << false << u"Label2"_s;
}

void LayoutTest::topmost()
{
    QFETCH(QPoint, point);
    QFETCH(bool, allLampsShown);
    QFETCH(QString, expected);
    FormFixture fixture;
    fixture.start();
    TForm1 &form = fixture.window();
    // These two start hidden, as their rows in the table say, so the test has to show them itself.
    if (allLampsShown) {
        form.B_R->SetVisible(true);
        form.B_GR->SetVisible(true);
    }
    QCOMPARE(topmostAt(form, point), expected);
}

// The counterpart of topmost() in pixels: the control that takes the mouse must also be the one
// that is seen.
void LayoutTest::laterPictureCoversEarlier()
{
    FormFixture fixture;
    fixture.start();
    TForm1 &form = fixture.window();
    const auto lampShown = [&form](QPoint place) {
        // grab() paints the form into an image, drawn controls included, and the lamp's 17 by 17
        // px are cut out of it. The place is given in image pixels, which match the form's
        // coordinates at a device pixel ratio of 1.
        return form.grab().toImage().copy(QRect(place, QSize(17, 17))).convertToFormat(QImage::Format_RGB32);
    };
    const auto pictureOf = [](const TImage *image) { return image->Picture().convertToFormat(QImage::Format_RGB32); };
    // The test can tell the lamps apart only if their pictures differ; these two lines make sure
    // of that before anything is compared on the form.
    QVERIFY(pictureOf(form.B_R) != pictureOf(form.B_GA));
    QVERIFY(pictureOf(form.B_GR) != pictureOf(form.B_GA1));
    QCOMPARE(pictureOf(form.B_GA), pictureOf(form.B_GA1));

    QCOMPARE(lampShown({738, 104}), pictureOf(form.B_GA));
    QCOMPARE(lampShown({752, 80}), pictureOf(form.B_GA1));
    form.B_R->SetVisible(true);
    form.B_GR->SetVisible(true);
    QCOMPARE(lampShown({738, 104}), pictureOf(form.B_R));
    // B_GR has just been made visible, yet the grey picture created after it still covers it.
    QCOMPARE(lampShown({752, 80}), pictureOf(form.B_GA1));
    // With the cover gone B_GR appears without being touched, which shows that it had been visible
    // underneath.
    form.B_GA1->SetVisible(false);
    QCOMPARE(lampShown({752, 80}), pictureOf(form.B_GR));
}

void LayoutTest::tabCycle()
{
    FormFixture fixture;
    TForm1 &form = fixture.window();
    form.Show();
    // Focus exists only in an active window. Without this wait focusWidget() could be null when
    // the first key is sent.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(controlOf(form, QApplication::focusWidget()), form.BTN_START);

    // Follows the table's tab orders 0, 1, 3 and 10, starting after BTN_START, which has the
    // focus: the gaps do not matter, and after 10 the cycle returns to 0.
    const QList<QWidget *> forward = {form.LBOX_ZEIT, form.ComboBox1, form.ALG, form.BTN_START};
    for (QWidget *next : forward) {
        // The key goes to the widget that has the focus now, which moves with each step and may be
        // an inner part of a control; controlOf() finds the control around it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(controlOf(form, QApplication::focusWidget()), next);
    }
    const QList<QWidget *> backward = {form.ALG, form.ComboBox1, form.LBOX_ZEIT, form.BTN_START};
    for (QWidget *next : backward) {
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so both are sent.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(controlOf(form, QApplication::focusWidget()), next);
    }
    // Tab neither arms the stopwatch nor counts as one of its keys.
    QVERIFY(!form.Timer2->Enabled());
    QCOMPARE(form.BTN_START->Caption(), u"START"_s);
}

void LayoutTest::listShowsTwelveRows()
{
    FormFixture fixture;
    TForm1 &form = fixture.window();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TListBox *list = form.LBOX_ZEIT;
    // Twelve rows of 18 px fit inside the frame, a thirteenth does not.
    QVERIFY(list->viewport()->height() >= 12 * 18);
    // 216 px are needed for twelve rows and 234 for thirteen. The list is 220 px high in the
    // table, so its frame may take at most 4 px.
    QVERIFY(list->viewport()->height() < 13 * 18);
    for (int entry = 1; entry <= 12; ++entry) {
        // Pads the number to two digits, giving 00:01:00 up to 00:12:00.
        list->Items()->Add(u"00:%1:00"_s.arg(entry, 2, 10, QLatin1Char('0')));
    }
    // An item view may put off its layout until events are handled, so the rows are measured and
    // the scroll bar is looked at after this call.
    QCoreApplication::processEvents();
    QCOMPARE(list->ItemRect(0).height(), 18);
    // QRect::bottom() is the last row inside: the twelfth entry covers 198 to 215.
    QCOMPARE(list->ItemRect(11).bottom(), 12 * 18 - 1);
    QVERIFY(!list->verticalScrollBar()->isVisible());
    list->Items()->Add(u"00:13:00"_s);
    QCoreApplication::processEvents();
    QVERIFY(list->verticalScrollBar()->isVisible());
}

void LayoutTest::widestScrambleStaysInside()
{
    FormFixture fixture;
    fixture.start();
    TLabel *scramble = fixture.window().LB_ZUEGE;
    // The widest scramble there can be: at every turn the widest one allowed.
    const QFontMetrics metrics(scramble->Font()->ToQFont());
    QString widest;
    // Grows the scramble turn by turn up to 75 characters, the length controls() expects of a real
    // one. Each round has to accept at least one draw, or the text would not grow.
    while (widest.size() < 75) {
        QString best;
        for (int draw = 0; draw < 18; ++draw) {
            QString next = widest;
            // Each draw is tried on a copy, and one that AppendTurn() turns down is passed over.
            // The candidates share the text so far, so the longest line is the one with the widest
            // new turn.
            if (AppendTurn(next, DWORD(draw)) &&
                (best.isEmpty() || metrics.horizontalAdvance(next) > metrics.horizontalAdvance(best))) {
                best = next;
            }
        }
        widest = best;
    }
    scramble->SetCaption(widest);
    QCOMPARE(scramble->Left(), 128);
    // The first pixel past the label. From 128 to the form's width of 782 there are 654 px for the
    // text.
    const int right = scramble->Left() + scramble->Width();
    QVERIFY2(right <= 782, qPrintable(u"right edge %1"_s.arg(right)));
}

// A digit is 42 px wide and the right edge stays put: the minutes end at 295, so one digit starts
// at 253 and two start at 211. Seconds and hundredths follow the same sum from 389 and 483.
void LayoutTest::valueLabelKeepsRightEdge_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("minutes one digit") << u"LB_MINUTEN"_s << u"7"_s << 253 << 295;
    QTest::newRow("minutes two digits") << u"LB_MINUTEN"_s << u"42"_s << 211 << 295;
    QTest::newRow("seconds one digit") << u"LB_SEKUNDEN"_s << u"9"_s << 347 << 389;
    QTest::newRow("seconds two digits") << u"LB_SEKUNDEN"_s << u"59"_s << 305 << 389;
    QTest::newRow("hundredths one digit") << u"LB_HUNDER"_s << u"1"_s << 441 << 483;
    QTest::newRow("hundredths two digits") << u"LB_HUNDER"_s << u"99"_s << 399 << 483;
}

void LayoutTest::valueLabelKeepsRightEdge()
{
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(int, left);
    QFETCH(int, right);
    FormFixture fixture;
    fixture.start();
    TLabel *value = fixture.window().findChild<TLabel *>(field);
    QVERIFY(value);
    // There and back again: from two digits to one the label shrinks back.
    for (const QString &text : {caption, u"10"_s, caption}) {
        // No events are handled between the captions or before the edges are read, so the label
        // has to resize and shift within SetCaption() itself.
        value->SetCaption(text);
    }
    QCOMPARE(value->Left(), left);
    QCOMPARE(value->Left() + value->Width(), right);
    QCOMPARE(value->Top(), 63);
    QCOMPARE(value->Height(), 83);
}

// The columns are the left edges of the zeros that stand before the values: LB_03, LB_02 and
// LB_ZEHNER.
void LayoutTest::displayReadsTwoDigitsPerField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("tensLeft");
    QTest::newRow("minutes") << u"LB_MINUTEN"_s << 211;
    QTest::newRow("seconds") << u"LB_SEKUNDEN"_s << 305;
    QTest::newRow("hundredths") << u"LB_HUNDER"_s << 399;
}

void LayoutTest::displayReadsTwoDigitsPerField()
{
    QFETCH(QString, field);
    QFETCH(int, tensLeft);
    FormFixture fixture;
    fixture.start();
    TForm1 &form = fixture.window();
    TLabel *value = form.findChild<TLabel *>(field);
    QVERIFY(value);
    const QRect tens(tensLeft, 63, 42, 83);
    // The value label's own place while it has one digit: 211 + 42 is 253 for the minutes.
    const QRect ones = tens.translated(42, 0);
    const auto shot = [&form] { return form.grab().toImage(); };

    // What one digit looks like in a cell.
    value->SetCaption(u"0"_s);
    // The samples come from the ones cell, where a single digit stands by itself; the tens cell is
    // then measured against them.
    const QImage zero = inkOf(shot(), ones);
    value->SetCaption(u"1"_s);
    const QImage one = inkOf(shot(), ones);
    // Guards the comparisons below: if no red were found, the masks would be blank and equal, and
    // the test would pass without seeing a digit.
    QVERIFY(inkPixels(one) > 0);
    QVERIFY(zero != one);

    // "05": the placeholder shows its zero in the tens cell.
    value->SetCaption(u"5"_s);
    QCOMPARE(inkOf(shot(), tens), zero);
    // "15": the value's background hides the placeholder; only the "1" shows.
    value->SetCaption(u"15"_s);
    // Equal to the sample of "1" pixel for pixel, so no part of the zero shows around it.
    QCOMPARE(inkOf(shot(), tens), one);
    // And back to one digit: the zero shows again.
    value->SetCaption(u"5"_s);
    QCOMPARE(inkOf(shot(), tens), zero);
}

// Makes a QApplication and runs the private slots. The moc output is included after it because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
