// SPDX-License-Identifier: GPL-3.0-or-later
// TForm1's controls, made from one table in creation order. Creation order
// is stacking order: labels and pictures made later are drawn over earlier
// ones, and every windowed control lies above all of them.
#include "ui/Unit1.h"

#include "platform/controls/picture_file.h"

#ifdef KX_HAVE_ARTWORK_DRAWING
#include "tools/artwork/artwork_drawing.h"
#endif

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <variant>

using namespace Qt::StringLiterals;

// Builds the window from a constant table. The constructor calls createControls, which walks
// Layout once and, for each row, creates an object of the class the row's member pointer names,
// stores it in that TForm1 field and copies the row's columns into it, turning handler pointers
// into callable events. Small helpers supply what a row gives only as a code or a name: fonts,
// pictures and their redrawing at other scales. The control fields are null until createControls
// has run, so a step that uses a control, such as DescribeForScreenReaders, has to come after it.
TForm1 *Form1 = nullptr;

namespace {

using FieldRef = std::variant<TLabel * TForm1::*, TImage * TForm1::*, TButton * TForm1::*, TListBox * TForm1::*,
                              TComboBox * TForm1::*, TPanel * TForm1::*, TTimer * TForm1::*>;
using NotifyHandler = void (TForm1::*)(TObject *);
using KeyHandler = void (TForm1::*)(TObject *, WORD &, TShiftState);
using MouseHandler = void (TForm1::*)(TObject *, TMouseButton, TShiftState, int, int);

// Names a font by its role; applyFont holds the face, size, style and colour. Headings come in
// pairs: the grey label is made first and its white twin later, two units further up and left, so
// the white text lies over the grey. Label1 at 13, 41 and Label2 at 11, 39 are one such pair;
// moving one means moving the other.
enum class FontKind
{
    Form,
    Digit,
    HeadingFront,
    HeadingShadow,
    Value,
    ValueBlack,
    SmallDigit,
    Signal,
    Diver,
    Button
};

namespace Look {
// Bit flags joined with | into ControlRow::look, so each value is its own power of two and the
// next free one is 256. RightJustified | PanelGrey is 4 + 32 = 36; 36 & 4 is nonzero, 36 & 1 is
// zero. A flag works only where the branch for the control's class tests it: PictureButton for
// images, Yellow for panels, alignment for labels.
enum : unsigned
{
    Transparent = 1,
    Centred = 2,
    RightJustified = 4,
    FixedSize = 8,
    Hidden = 16,
    PanelGrey = 32,
    Yellow = 64,
    // A picture button: it presses in (hides) while the left mouse button
    // holds it and shows again at the release of any button, around the
    // row's own mouse handlers.
    PictureButton = 128,
};
}

// A position and a size, not two corners: {744, 32, 19, 33} reaches from 744 to 763 across and
// from 32 to 65 down. The timer rows leave it at zero, as they have no place in the window.
struct Bounds
{
    int left = 0, top = 0, width = 0, height = 0;
};

// One line of the layout table. Rows use designated initialisers, which must follow the order of
// the members here, so moving a member means reordering the rows that name it. Columns left out
// keep the defaults below. A column that createControls does not read for the row's class is
// silently ignored: an onClick on a label row, for example, would never be connected.
struct ControlRow
{
    const char16_t *name;
    // Decides both which class is created and which TForm1 field receives it. A row has to set it:
    // left out, it would hold a null TLabel member pointer, and storing through that is undefined
    // behaviour.
    FieldRef field;
    Bounds bounds{};
    const char16_t *caption = u"";
    // Base name only, read for image rows; createControls adds the folder and the extension, and
    // also passes the bare name to pictureAtScale.
    const char16_t *picture = nullptr;
    FontKind font = FontKind::Form;
    unsigned look = 0;
    // The windowed rows use 0 to 10, each once, independently of creation order: ALG is created
    // before BTN_START but has 10 where BTN_START has 0. A new windowed control needs a number of
    // its own.
    int tabOrder = -1;
    unsigned interval = 0;
    NotifyHandler onClick = nullptr;
    MouseHandler onMouseDown = nullptr;
    MouseHandler onMouseUp = nullptr;
    KeyHandler onKeyDown = nullptr;
    KeyHandler onKeyUp = nullptr;
    NotifyHandler onTimer = nullptr;
};

// The background picture's panel grey: opaque labels in it show only their text.
constexpr TColor PanelGrey = 13421772;

// clang-format off
const ControlRow Layout[] = {
    {.name = u"LB_SIG", .field = &TForm1::LB_SIG, .bounds = {744, 32, 19, 33}, .caption = u"*", .font = FontKind::Signal, .look = Look::Transparent | Look::FixedSize}, // 1
    {.name = u"Image2", .field = &TForm1::Image2, .bounds = {0, 0, 782, 289}, .picture = u"background", .onClick = &TForm1::Image1Click}, // 2
    {.name = u"Label10", .field = &TForm1::Label10, .bounds = {130, 65, 63, 17}, .caption = u"Average:", .font = FontKind::HeadingShadow, .look = Look::Transparent | Look::Centred}, // 3
    {.name = u"B_GA", .field = &TForm1::B_GA, .bounds = {738, 104, 17, 17}, .picture = u"lamp_grey"}, // 4
    {.name = u"B_GR", .field = &TForm1::B_GR, .bounds = {752, 80, 17, 17}, .picture = u"lamp_green", .look = Look::Hidden}, // 5
    {.name = u"B_R", .field = &TForm1::B_R, .bounds = {738, 104, 17, 17}, .picture = u"lamp_red", .look = Look::Hidden}, // 6
    {.name = u"B_GA1", .field = &TForm1::B_GA1, .bounds = {752, 80, 17, 17}, .picture = u"lamp_grey"}, // 7
    {.name = u"LB_03", .field = &TForm1::LB_03, .bounds = {211, 63, 42, 83}, .caption = u"0", .font = FontKind::Digit, .look = Look::Transparent | Look::RightJustified}, // 8
    {.name = u"LB_MINUTEN", .field = &TForm1::LB_MINUTEN, .bounds = {253, 63, 42, 83}, .caption = u"0", .font = FontKind::Digit, .look = Look::RightJustified | Look::PanelGrey}, // 9
    {.name = u"LB_POIN02", .field = &TForm1::LB_POIN02, .bounds = {294, 44, 12, 83}, .caption = u":", .font = FontKind::Digit, .look = Look::Transparent}, // 10
    {.name = u"LB_02", .field = &TForm1::LB_02, .bounds = {305, 63, 42, 83}, .caption = u"0", .font = FontKind::Digit, .look = Look::Transparent | Look::RightJustified}, // 11
    {.name = u"LB_ZEHNER", .field = &TForm1::LB_ZEHNER, .bounds = {399, 63, 42, 83}, .caption = u"0", .font = FontKind::Digit, .look = Look::Transparent | Look::RightJustified}, // 12
    {.name = u"B_HR", .field = &TForm1::B_HR, .bounds = {251, 197, 215, 90}, .picture = u"hands_red", .look = Look::Hidden}, // 13
    {.name = u"B_HG", .field = &TForm1::B_HG, .bounds = {251, 197, 215, 92}, .picture = u"hands_green", .look = Look::Hidden}, // 14
    {.name = u"Label1", .field = &TForm1::Label1, .bounds = {13, 41, 104, 17}, .caption = u"Sesson Times:", .font = FontKind::HeadingShadow, .look = Look::Transparent}, // 15
    {.name = u"Label2", .field = &TForm1::Label2, .bounds = {11, 39, 104, 17}, .caption = u"Sesson Times:", .font = FontKind::HeadingFront, .look = Look::Transparent}, // 16
    {.name = u"LB_ZUEGE", .field = &TForm1::LB_ZUEGE, .bounds = {128, 172, 4, 18}, .font = FontKind::Value, .look = Look::Transparent | Look::Centred}, // 17
    {.name = u"Label3", .field = &TForm1::Label3, .bounds = {130, 145, 76, 17}, .caption = u"Algorithm:", .font = FontKind::HeadingShadow, .look = Look::Transparent | Look::Centred}, // 18
    {.name = u"Label4", .field = &TForm1::Label4, .bounds = {128, 143, 76, 17}, .caption = u"Algorithm:", .font = FontKind::HeadingFront, .look = Look::Transparent | Look::Centred}, // 19
    {.name = u"Label5", .field = &TForm1::Label5, .bounds = {130, 193, 71, 17}, .caption = u"Averages:", .font = FontKind::HeadingShadow, .look = Look::Transparent | Look::Centred}, // 20
    {.name = u"Label6", .field = &TForm1::Label6, .bounds = {128, 191, 71, 17}, .caption = u"Averages:", .font = FontKind::HeadingFront, .look = Look::Transparent | Look::Centred}, // 21
    {.name = u"LB_CUBES", .field = &TForm1::LB_CUBES, .bounds = {128, 259, 4, 18}, .font = FontKind::Value, .look = Look::Transparent}, // 22
    {.name = u"Label11", .field = &TForm1::Label11, .bounds = {130, 103, 49, 17}, .caption = u"Single:", .font = FontKind::HeadingShadow, .look = Look::Transparent | Look::Centred}, // 23
    {.name = u"Label12", .field = &TForm1::Label12, .bounds = {128, 63, 63, 17}, .caption = u"Average:", .font = FontKind::HeadingFront, .look = Look::Transparent | Look::Centred}, // 24
    {.name = u"Label13", .field = &TForm1::Label13, .bounds = {120, 184, 4, 18}, .font = FontKind::Value, .look = Look::Transparent}, // 25
    {.name = u"Label14", .field = &TForm1::Label14, .bounds = {128, 232, 4, 18}, .font = FontKind::Value, .look = Look::Transparent}, // 26
    {.name = u"Label7", .field = &TForm1::Label7, .bounds = {130, 41, 102, 17}, .caption = u"Sesson best's:", .font = FontKind::HeadingShadow, .look = Look::Transparent | Look::Centred}, // 27
    {.name = u"Label8", .field = &TForm1::Label8, .bounds = {128, 39, 102, 17}, .caption = u"Sesson best's:", .font = FontKind::HeadingFront, .look = Look::Transparent | Look::Centred}, // 28
    {.name = u"Label9", .field = &TForm1::Label9, .bounds = {128, 101, 49, 17}, .caption = u"Single:", .font = FontKind::HeadingFront, .look = Look::Transparent | Look::Centred}, // 29
    {.name = u"LB_SA", .field = &TForm1::LB_SA, .bounds = {128, 82, 4, 18}, .font = FontKind::Value, .look = Look::Transparent}, // 30
    {.name = u"Label16", .field = &TForm1::Label16, .bounds = {458, 43, 107, 17}, .caption = u"Personal best's", .font = FontKind::HeadingShadow, .look = Look::Transparent | Look::Centred}, // 31
    {.name = u"Label17", .field = &TForm1::Label17, .bounds = {456, 41, 107, 17}, .caption = u"Personal best's", .font = FontKind::HeadingFront, .look = Look::Transparent | Look::Centred}, // 32
    {.name = u"LB_SS", .field = &TForm1::LB_SS, .bounds = {128, 120, 4, 18}, .font = FontKind::Value, .look = Look::Transparent}, // 33
    {.name = u"Label19", .field = &TForm1::Label19, .bounds = {130, 239, 100, 17}, .caption = u"Cubes solved:", .font = FontKind::HeadingShadow, .look = Look::Transparent | Look::Centred}, // 34
    {.name = u"Label20", .field = &TForm1::Label20, .bounds = {128, 237, 100, 17}, .caption = u"Cubes solved:", .font = FontKind::HeadingFront, .look = Look::Transparent | Look::Centred}, // 35
    {.name = u"LB_PA", .field = &TForm1::LB_PA, .bounds = {512, 82, 4, 18}, .font = FontKind::Value, .look = Look::Transparent}, // 36
    {.name = u"Label24", .field = &TForm1::Label24, .bounds = {522, 103, 49, 17}, .caption = u"Single:", .font = FontKind::HeadingShadow, .look = Look::Transparent | Look::Centred}, // 37
    {.name = u"Label25", .field = &TForm1::Label25, .bounds = {520, 101, 49, 17}, .caption = u"Single:", .font = FontKind::HeadingFront, .look = Look::Transparent | Look::Centred}, // 38
    {.name = u"LB_PS", .field = &TForm1::LB_PS, .bounds = {512, 120, 4, 18}, .font = FontKind::ValueBlack, .look = Look::Transparent}, // 39
    {.name = u"Label22", .field = &TForm1::Label22, .bounds = {506, 65, 63, 17}, .caption = u"Average:", .font = FontKind::HeadingShadow, .look = Look::Transparent | Look::Centred}, // 40
    {.name = u"Label21", .field = &TForm1::Label21, .bounds = {504, 63, 63, 17}, .caption = u"Average:", .font = FontKind::HeadingFront, .look = Look::Transparent | Look::Centred}, // 41
    {.name = u"Label18", .field = &TForm1::Label18, .bounds = {530, 193, 116, 17}, .caption = u"Sesson average:", .font = FontKind::HeadingShadow, .look = Look::Transparent | Look::Centred}, // 42
    {.name = u"Label15", .field = &TForm1::Label15, .bounds = {528, 191, 116, 17}, .caption = u"Sesson average:", .font = FontKind::HeadingFront, .look = Look::Transparent | Look::Centred}, // 43
    {.name = u"LB_SAA", .field = &TForm1::LB_SAA, .bounds = {592, 218, 4, 18}, .font = FontKind::Value, .look = Look::Transparent}, // 44
    {.name = u"IM1", .field = &TForm1::IM1, .bounds = {731, 127, 47, 19}, .picture = u"btn_reset", .look = Look::PictureButton, .onMouseDown = &TForm1::IM1MouseDown, .onMouseUp = &TForm1::IM1MouseUp}, // 45
    {.name = u"LB_HUNDER", .field = &TForm1::LB_HUNDER, .bounds = {441, 63, 42, 83}, .caption = u"0", .font = FontKind::Digit, .look = Look::RightJustified | Look::PanelGrey}, // 46
    {.name = u"LB_SEKUNDEN", .field = &TForm1::LB_SEKUNDEN, .bounds = {347, 63, 42, 83}, .caption = u"0", .font = FontKind::Digit, .look = Look::RightJustified | Look::PanelGrey}, // 47
    {.name = u"LB_POIN01", .field = &TForm1::LB_POIN01, .bounds = {388, 44, 12, 83}, .caption = u":", .font = FontKind::Digit, .look = Look::PanelGrey}, // 48
    {.name = u"Label23", .field = &TForm1::Label23, .bounds = {389, 121, 13, 25}, .font = FontKind::SmallDigit, .look = Look::Centred | Look::PanelGrey}, // 49
    {.name = u"LB_DIVER", .field = &TForm1::LB_DIVER, .bounds = {309, 48, 4, 19}, .font = FontKind::Diver, .look = Look::Transparent}, // 50
    {.name = u"IM_D1", .field = &TForm1::IM_D1, .bounds = {731, 146, 47, 19}, .picture = u"btn_discard", .look = Look::PictureButton, .onMouseDown = &TForm1::IM_D1MouseDown, .onMouseUp = &TForm1::IM_D1MouseUp}, // 51
    {.name = u"IM_P1", .field = &TForm1::IM_P1, .bounds = {731, 165, 47, 19}, .picture = u"btn_pop", .look = Look::PictureButton, .onMouseDown = &TForm1::IM_P1MouseDown, .onMouseUp = &TForm1::IM_P1MouseUp}, // 52
    {.name = u"IM_E1", .field = &TForm1::IM_E1, .bounds = {731, 184, 47, 19}, .picture = u"btn_edit", .look = Look::PictureButton, .onMouseDown = &TForm1::IM_E1MouseDown, .onMouseUp = &TForm1::IM_E1MouseUp}, // 53
    {.name = u"ALG", .field = &TForm1::ALG, .bounds = {24, 112, 33, 25}, .caption = u"ALG", .tabOrder = 10, .onClick = &TForm1::ALGClick}, // 54
    {.name = u"BTN_START", .field = &TForm1::BTN_START, .bounds = {16, 176, 57, 25}, .caption = u"START", .font = FontKind::Button, .tabOrder = 0, .onKeyDown = &TForm1::BTN_STARTKeyDown, .onKeyUp = &TForm1::BTN_STARTKeyUp}, // 55
    {.name = u"LBOX_ZEIT", .field = &TForm1::LBOX_ZEIT, .bounds = {11, 58, 102, 220}, .font = FontKind::ValueBlack, .look = Look::PanelGrey, .tabOrder = 1}, // 56
    {.name = u"Panel1", .field = &TForm1::Panel1, .bounds = {11, 58, 103, 4}, .look = Look::Yellow, .tabOrder = 2}, // 57
    {.name = u"ComboBox1", .field = &TForm1::ComboBox1, .bounds = {128, 211, 89, 26}, .font = FontKind::Value, .look = Look::PanelGrey, .tabOrder = 3}, // 58
    {.name = u"Panel2", .field = &TForm1::Panel2, .bounds = {128, 162, 81, 4}, .look = Look::Yellow, .tabOrder = 4}, // 59
    {.name = u"Panel3", .field = &TForm1::Panel3, .bounds = {128, 210, 89, 4}, .look = Look::Yellow, .tabOrder = 5}, // 60
    {.name = u"Panel5", .field = &TForm1::Panel5, .bounds = {128, 58, 105, 4}, .look = Look::Yellow, .tabOrder = 6}, // 61
    {.name = u"Panel4", .field = &TForm1::Panel4, .bounds = {456, 58, 113, 4}, .look = Look::Yellow, .tabOrder = 7}, // 62
    {.name = u"Panel6", .field = &TForm1::Panel6, .bounds = {128, 256, 97, 4}, .look = Look::Yellow, .tabOrder = 8}, // 63
    {.name = u"Panel7", .field = &TForm1::Panel7, .bounds = {528, 210, 121, 4}, .look = Look::Yellow, .tabOrder = 9}, // 64
    {.name = u"Timer1", .field = &TForm1::Timer1, .interval = 1, .onTimer = &TForm1::Timer1Timer}, // 65
    {.name = u"Timer2", .field = &TForm1::Timer2, .interval = 2000, .onTimer = &TForm1::Timer2Timer}, // 66
};
// clang-format on

void applyFont(TFont *font, FontKind kind)
{
    // The arguments of Assign below are face, size, style bits and colour; a style of 0 means
    // neither bold nor italic. The switch has no default case, so a compiler that checks enum
    // switches can point out a FontKind added without a font.
    const QString digital = u"Digital Readout Upright"_s;
    const QString arial = u"Arial"_s;
    switch (kind) {
    // Leaves the font as the control was created with it.
    case FontKind::Form:
        break;
    case FontKind::Digit:
        font->Assign(digital, 96, 0, clRed);
        break;
    case FontKind::HeadingFront:
        font->Assign(arial, 15, fsBold | fsItalic, clWhite);
        break;
    // Matches HeadingFront in all but colour. A different size or style here would make the two
    // texts differ in shape, and the grey one would no longer look like a shadow.
    case FontKind::HeadingShadow:
        font->Assign(arial, 15, fsBold | fsItalic, clGray);
        break;
    case FontKind::Value:
        // Uses the system's window text colour, whereas ValueBlack below stays black whatever the
        // system's colours are.
        font->Assign(arial, 15, fsBold, clWindowText);
        break;
    case FontKind::ValueBlack:
        font->Assign(arial, 15, fsBold, clBlack);
        break;
    case FontKind::SmallDigit:
        font->Assign(digital, 29, 0, clRed);
        break;
    case FontKind::Signal:
        // The colour carries state as well as looks: StartSignalState reports "ready" when
        // LB_SIG's font is clLime, so starting in red keeps a new window from being announced as
        // ready.
        font->Assign(arial, 48, 0, clRed);
        break;
    case FontKind::Diver:
        font->Assign(arial, 16, fsBold, clGreen);
        break;
    case FontKind::Button:
        font->Assign(arial, 11, 0, clBlack);
        break;
    }
}

// The steps shared by buttons, list boxes, combo boxes and panels. Captions, colours and events
// stay with the branches in createControls, because they differ by class. Labels and images do not
// come through here and set their own bounds and visibility.
void placeWindowed(TWinControl *control, const ControlRow &row)
{
    control->SetBounds(row.bounds.left, row.bounds.top, row.bounds.width, row.bounds.height);
    control->SetTabOrder(row.tabOrder);
    if (row.font != FontKind::Form) {
        applyFont(control->Font(), row.font);
    }
    // Only hides. Without the flag the control keeps the visibility it was created with.
    if (row.look & Look::Hidden) {
        control->SetVisible(false);
    }
}

// The application's icon at every size the artwork holds, so that a
// high-density task bar or window switcher need not scale up a small one.
QIcon applicationIcon()
{
    // QPixmap needs a running QGuiApplication, so the form can only be constructed after the
    // application object.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        // A size of 48 reads ":/artwork/window_icon_48.pic". A size added to the list needs a
        // picture of that name among the resources. A null image would become a null pixmap, which
        // addPixmap ignores, leaving the icon with its other sizes.
        icon.addPixmap(QPixmap::fromImage(ReadPicture(u":/artwork/window_icon_%1.pic"_s.arg(size))));
    }
    return icon;
}

// A picture of the window drawn again for a screen of another scale, by the
// code that drew the embedded one.
PictureAtScale pictureAtScale(const QString &name)
{
#ifdef KX_HAVE_ARTWORK_DRAWING
    // The name is captured by value because the returned function outlives this call and the
    // caller's string.
    return [name](const QRect &place, qreal ratio) { return artwork::Picture(name, place, ratio); };
#else
    // Without the drawing code there is nothing to redraw with, so the caller gets an empty
    // PictureAtScale. Q_UNUSED keeps this build free of a warning about the parameter.
    Q_UNUSED(name);
    return {};
#endif
}

} // namespace

// The order matters: createControls fills the control fields, and DescribeForScreenReaders
// dereferences them straight away, so swapping the two would use null pointers.
TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    setObjectName(u"Form1"_s);
    InstallAccessibility();
    createControls();
    DescribeForScreenReaders();
    // SpokenReport looks for the last-twelve report in this same caption. The text set here does
    // not match its pattern, so a new window is described as having no report yet.
    SetCaption(u"Velantropic Timer"_s);
    setWindowIcon(applicationIcon());
    // Connected while the window is still being constructed, so that its first showing already
    // reaches FormShow.
    OnShow = [this](TObject *sender) { FormShow(sender); };
    FinishLayout();
}

// Meant to run once per form. A second run would create another full set of controls and overwrite
// the fields, while the first set would remain without a field pointing to it. Nothing here
// deletes a control; the form is passed to each constructor.
void TForm1::createControls()
{
    for (const ControlRow &row : Layout) {
        const QString name = QString::fromUtf16(row.name);
        const QString caption = QString::fromUtf16(row.caption);
        // Binds a member function pointer to this form. A missing handler must give an empty event
        // rather than a lambda around a null pointer: the lambda would count as a connected
        // handler and fail when called. The handler is captured by value because the parameter is
        // gone once this helper returns.
        const auto notify = [this](NotifyHandler handler) -> TNotifyEvent {
            if (!handler) {
                return {};
            }
            return [this, handler](TObject *sender) { (this->*handler)(sender); };
        };
        // As notify, but passing on the button, the shift state and the position.
        const auto mouse = [this](MouseHandler handler) -> TMouseEvent {
            if (!handler) {
                return {};
            }
            return [this, handler](TObject *sender, TMouseButton button, TShiftState shift, int x, int y) {
                (this->*handler)(sender, button, shift, x, y);
            };
        };
        // The key code travels by reference all the way through, so a change the handler makes to
        // it reaches the control that raised the event. Taking it by value would lose that change.
        const auto key = [this](KeyHandler handler) -> TKeyEvent {
            if (!handler) {
                return {};
            }
            return [this, handler](TObject *sender, WORD &code, TShiftState shift) {
                (this->*handler)(sender, code, shift);
            };
        };

        // Visits the member pointer the row holds; the lambda is compiled once for each class in
        // FieldRef. The type of this->*member is a reference to a pointer, so the reference is
        // removed first and the pointer second: TLabel *& becomes TLabel *, then TLabel. A new
        // control class needs an alternative in FieldRef and a branch below; without the branch it
        // would be created and named but never placed.
        std::visit(
            [&](auto member) {
                using Control = std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
                auto *control = new Control(this);
                control->setObjectName(name);
                this->*member = control;

                if constexpr (std::is_same_v<Control, TLabel>) {
                    // Everything is in place before the label first fits itself to its caption.
                    control->SetAutoSize(false);
                    // For most labels this is only the starting size, since auto-sizing is
                    // switched on at the end of the branch. LB_ZUEGE, for one, starts empty and 4
                    // wide. LB_SIG, the one FixedSize row, keeps its 19 by 33.
                    control->SetBounds(row.bounds.left, row.bounds.top, row.bounds.width, row.bounds.height);
                    // Centred is tested first, so it wins if a row sets both alignment flags; with
                    // neither, the text is aligned left.
                    control->SetAlignment(row.look & Look::Centred          ? taCenter
                                          : row.look & Look::RightJustified ? taRightJustify
                                                                            : taLeftJustify);
                    control->SetTransparent(row.look & Look::Transparent);
                    // The label rows set either Transparent or PanelGrey. One with neither would
                    // be opaque in clBtnFace and stand out as a box on the background picture.
                    control->SetColor(row.look & Look::PanelGrey ? PanelGrey : clBtnFace);
                    control->SetVisible(!(row.look & Look::Hidden));
                    applyFont(control->Font(), row.font);
                    control->SetCaption(caption);
                    // LB_SIG has look 1 + 8 = 9, and 9 & 8 is nonzero, so its auto-sizing stays
                    // off; the other labels get it back here.
                    control->SetAutoSize(!(row.look & Look::FixedSize));
                } else if constexpr (std::is_same_v<Control, TImage>) {
                    control->SetBounds(row.bounds.left, row.bounds.top, row.bounds.width, row.bounds.height);
                    const QString picture = QString::fromUtf16(row.picture);
                    // For the picture name lamp_red this reads ":/artwork/lamp_red.pic". The
                    // second argument is the function that can draw the same picture at another
                    // scale, or an empty one.
                    control->SetPicture(ReadPicture(u":/artwork/"_s + picture + u".pic"_s), pictureAtScale(picture));
                    // The lamps share places, so visibility and table order work together. B_R is
                    // made after B_GA at 738, 104 and lies over it when shown. B_GR is made before
                    // B_GA1 at 752, 80 and lies under it, so showing the green lamp also calls for
                    // hiding that grey one.
                    control->SetVisible(!(row.look & Look::Hidden));
                    control->OnClick = notify(row.onClick);
                    control->OnMouseDown = mouse(row.onMouseDown);
                    control->OnMouseUp = mouse(row.onMouseUp);
                    if (row.look & Look::PictureButton) {
                        // Comes after both mouse handlers are assigned, because the pressed look
                        // is put around them.
                        BindPressedLook(control);
                    }
                } else if constexpr (std::is_same_v<Control, TButton>) {
                    placeWindowed(control, row);
                    control->SetCaption(caption);
                    // ALG has a click handler and no key handlers; BTN_START has the reverse, as
                    // its table row sets only key down and key up. The helpers turn the missing
                    // ones into empty events.
                    control->OnClick = notify(row.onClick);
                    control->OnKeyDown = key(row.onKeyDown);
                    control->OnKeyUp = key(row.onKeyUp);
                } else if constexpr (std::is_same_v<Control, TListBox>) {
                    placeWindowed(control, row);
                    // Set for the list box whatever the row's look says; the combo box below does
                    // the same.
                    control->SetColor(PanelGrey);
                    control->SetItemHeight(18);
                } else if constexpr (std::is_same_v<Control, TComboBox>) {
                    placeWindowed(control, row);
                    control->SetColor(PanelGrey);
                } else if constexpr (std::is_same_v<Control, TPanel>) {
                    placeWindowed(control, row);
                    // The panels in the table are strips 4 high and all carry Yellow; one without
                    // the flag would take the ordinary button-face colour.
                    control->SetColor(row.look & Look::Yellow ? clYellow : clBtnFace);
                } else if constexpr (std::is_same_v<Control, TTimer>) {
                    control->SetInterval(row.interval);
                    // Both timers start switched off. StartSignalState takes an enabled Timer1 for
                    // a running clock and an enabled Timer2 for a hold, so a timer left on here
                    // would make a new window report an attempt that nobody began.
                    control->SetEnabled(false);
                    control->OnTimer = notify(row.onTimer);
                }
            },
            row.field);
    }
}
