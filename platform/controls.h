// The window classes the program is built from: a form holding graphic
// controls (labels and pictures, drawn by the form in creation order) and
// windowed controls (buttons, list box, combo box, panels: widgets of their
// own that lie above every graphic control), and the millisecond timer.
//
// Properties are getter/setter pairs named after the property (Caption(),
// SetCaption()). Setting a property to the value it already has does nothing:
// no repaint, no timer restart.
#pragma once

#include "sysutils.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QPushButton>
#include <QStaticText>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QPainter;
class TForm;

// Colour numbers with red in the lowest byte, as the program stores them.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clGreen = 0x008000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
// System colours carry a marker in the top byte.
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clBtnFace = 0xFF00000F;
QColor ToQColor(TColor color);

enum class TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};
using enum TAlignment;

enum class TMouseButton
{
    mbLeft,
    mbRight,
    mbMiddle
};
using enum TMouseButton;

// Modifier keys and mouse buttons held during an event.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;
constexpr TShiftState ssDouble = 64;

enum TFontStyle : unsigned
{
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4
};
using TFontStyles = unsigned;

using TObject = QObject;
using TNotifyEvent = std::function<void(TObject *Sender)>;
using TKeyEvent = std::function<void(TObject *Sender, WORD &Key, TShiftState Shift)>;
using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// Runs one event handler. An error that escapes it is shown in the error box
// and the program goes on with the next event.
void Dispatch(const std::function<void()> &handler);

// Windows virtual-key code of a Qt key (space 32, letters 65..90, ...); 0
// where the key has none.
WORD VirtualKeyOf(int qtKey);
// The same for a key event. A letter key under a Cyrillic, Greek or other
// non-Latin layout keeps the code of its Latin letter: the code names the
// key, not the character.
WORD VirtualKeyOf(const QKeyEvent &event);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});

// A control's font. Height is the character height in pixels (the em size).
class TFont
{
public:
    explicit TFont(std::function<void()> changed = {}) : onChanged(std::move(changed)) {}

    QString Name() const { return name; }
    int Height() const { return height; }
    TFontStyles Style() const { return style; }
    TColor Color() const { return color; }
    void SetName(const QString &value);
    void SetHeight(int value);
    void SetStyle(TFontStyles value);
    void SetColor(TColor value);
    void Assign(const QString &face, int pixelHeight, TFontStyles styles, TColor colour);

    QFont ToQFont() const;

private:
    void changed();

    QString name = QStringLiteral("MS Sans Serif");
    int height = 11;
    TFontStyles style = 0;
    TColor color = clWindowText;
    std::function<void()> onChanged;
};

// Labels and pictures: no window of their own; the form draws them in
// creation order and routes the mouse to them.
class TGraphicControl : public QObject
{
    Q_OBJECT

public:
    explicit TGraphicControl(TForm *owner);

    int Left() const { return BoundsRect().x(); }
    int Top() const { return BoundsRect().y(); }
    int Width() const { return BoundsRect().width(); }
    int Height() const { return BoundsRect().height(); }
    QRect BoundsRect() const
    {
        settle();
        return bounds;
    }
    void SetBounds(int left, int top, int width, int height);
    bool Visible() const { return visible; }
    void SetVisible(bool value);

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    TForm *Owner() const { return owner; }
    virtual void Paint(QPainter &painter) const = 0;

protected:
    void invalidate() const;
    // Marks a part of the control for painting.
    void invalidate(const QRect &part) const;
    bool fitted() const { return !fitPending; }
    void setBoundsRect(const QRect &rect);
    // A control that sizes itself to its contents measures them once, when
    // its place is next asked for or the form is about to paint, however
    // often they change before: a caption built up piece by piece, or the
    // first fits made before the window's fonts are all registered, are not
    // measured at every step.
    void fitLater();
    virtual void fit() {}

private:
    friend class TForm;
    void settle() const;

    TForm *owner;
    QRect bounds;
    bool visible = true;
    bool fitPending = false;
};

class TLabel : public TGraphicControl
{
    Q_OBJECT

public:
    explicit TLabel(TForm *owner);

    QString Caption() const { return caption; }
    void SetCaption(const QString &value);
    TFont *Font() { return &font; }
    const TFont *Font() const { return &font; }
    TColor Color() const { return color; }
    void SetColor(TColor value);
    bool Transparent() const { return transparent; }
    void SetTransparent(bool value);
    TAlignment Alignment() const { return alignment; }
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return autoSize; }
    void SetAutoSize(bool value);

    // Fits an auto-sized label to its caption: a right-justified one keeps
    // its right edge, any other its left edge. The fit waits until the
    // label's place is needed.
    void AdjustBounds();
    // Resolves the face again, as after a font was registered, and re-fits.
    void RefreshFont();
    void Paint(QPainter &painter) const override;

protected:
    void fit() override;

private:
    void fontChanged();
    // Where the caption's first character cell starts, in large text.
    QPoint largeTextOrigin(const QRect &rect) const;

    QString caption;
    TFont font;
    QFont qfont;
    TColor color = clBtnFace;
    bool transparent = false;
    TAlignment alignment = taLeftJustify;
    bool autoSize = true;
    // The caption laid out once for painting, until the caption or the font
    // changes: a label painted again unchanged is not shaped again.
    mutable QStaticText laidOut;
    mutable bool laidOutStale = true;
    // The caption's width in large text, measured once until the caption
    // changes its layout or the font changes.
    mutable int largeWidth = -1;
};

class TImage : public TGraphicControl
{
    Q_OBJECT

public:
    explicit TImage(TForm *owner);

    // The picture; the control takes its size.
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return picture; }
    void Paint(QPainter &painter) const override;

private:
    QImage picture;
};

// What every windowed control has beside its widget: place, visibility and
// its place in the tab order.
class TWinControl
{
public:
    explicit TWinControl(QWidget *self) : self(self) {}
    virtual ~TWinControl() = default;

    int Left() const { return self->x(); }
    int Top() const { return self->y(); }
    int Width() const { return self->width(); }
    int Height() const { return self->height(); }
    void SetBounds(int left, int top, int width, int height) { self->setGeometry(left, top, width, height); }
    bool Visible() const { return !self->isHidden(); }
    void SetVisible(bool value) { self->setVisible(value); }
    int TabOrder() const { return tabOrder; }
    void SetTabOrder(int value) { tabOrder = value; }
    bool TabStop() const { return tabStop; }
    void SetTabStop(bool value);
    void SetFocus() { self->setFocus(Qt::OtherFocusReason); }
    bool Focused() const { return self->hasFocus(); }
    TFont *Font() { return &font; }
    QWidget *Widget() const { return self; }

protected:
    void applyFont();

private:
    QWidget *self;
    int tabOrder = 0;
    bool tabStop = true;
    TFont font{[this] { applyFont(); }};
};

class TButton : public QPushButton, public TWinControl
{
    Q_OBJECT

public:
    explicit TButton(TForm *owner);

    QString Caption() const { return text(); }
    void SetCaption(const QString &value);

    TNotifyEvent OnClick;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
};

// A list of texts the way the program uses it: add at the end, count, read
// by index, clear.
class TListBox;
// The entries of a list box.
class TStrings
{
public:
    explicit TStrings(TListBox *list) : list(list) {}
    void Add(const QString &text);
    int Count() const { return int(texts.size()); }
    // The entry at index; an index outside the list raises an error.
    QString Strings(int index) const;
    void Clear();

private:
    friend class TListBox;
    TListBox *list;
    QStringList texts;
};

// A list of one-line entries in rows of one height, one of them selected.
// It scrolls by whole rows and draws only the rows in view, so adding an
// entry and selecting it costs the same with ten entries or a hundred
// thousand. Qt's QListView and QListWidget, even with uniform item sizes,
// lay out every row again when one is added: a whole solve with 100,000
// entries in the list took about 52 million instructions on either of them
// against 4.2 million on this one (accept_bench under callgrind).
class TListBox : public QAbstractScrollArea, public TWinControl
{
    Q_OBJECT

public:
    explicit TListBox(TForm *owner);

    TStrings *Items() { return &items; }
    void Clear() { items.Clear(); }
    int ItemIndex() const { return itemIndex; }
    // Selects the entry and scrolls it into view; an index outside the list
    // clears the selection.
    void SetItemIndex(int index);
    void SetColor(TColor value);
    void SetItemHeight(int value);
    int ItemHeight() const { return itemHeight; }
    // The first row in view, and where a row lies on the viewport.
    int TopIndex() const;
    QRect ItemRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TStrings;
    void itemsChanged();
    int visibleRows() const;
    void updateScrollRange();
    void scrollTo(int index);
    int rowAt(int y) const;
    void selectRowAt(int y);
    void paintFocusMark(QPainter &painter) const;

    TStrings items{this};
    int itemIndex = -1;
    int itemHeight = 16;
};

class TComboBox : public QComboBox, public TWinControl
{
    Q_OBJECT

public:
    explicit TComboBox(TForm *owner);
    void SetColor(TColor value);
};

// A flat coloured window with a raised one-pixel bevel.
class TPanel : public QWidget, public TWinControl
{
    Q_OBJECT

public:
    explicit TPanel(TForm *owner);
    TColor Color() const { return color; }
    void SetColor(TColor value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor color = clBtnFace;
};

// A timer on the user-interface thread, on the clock of the tick count
// (GetTickCount). Its ticks fall due every interval, counted from the moment
// it was switched on; an interval under 10 ms ticks every 10 ms, the pace of
// the display. At most one tick is pending: a thread kept busy past several
// due times gets one tick, and the next one falls due at the first interval's
// end after it. Ticks come while a modal box is open too.
//
// While a timer of that fastest pace runs, a key or mouse-button event is
// handled only after the timer's tick has brought it up to the moment of the
// input (a key's time stamp, see InputTickCount, else now): what the tick
// shows (a running clock) is then what the input acts on, wherever the paced
// ticks fell. The tick's handler reads the tick count of the moment it
// stands for.
//
// With the tick count replaced (SetTickSource), the timers tick only as a
// test moves time on (PassTime), or when a test fires them; switch a timer on
// after replacing the tick source, so that it counts on that clock.
class TTimer : public QObject
{
    Q_OBJECT

public:
    explicit TTimer(QObject *owner);
    ~TTimer() override;

    // The fastest pace a timer ticks at, in milliseconds.
    static constexpr unsigned ShortestInterval = 10;

    unsigned Interval() const { return interval; }
    void SetInterval(unsigned value);
    bool Enabled() const { return enabled; }
    // Switching on starts a full interval; setting the current value again
    // changes nothing.
    void SetEnabled(bool value);

    TNotifyEvent OnTimer;

    // Delivers one tick now, as the timer would, if it is enabled. Tests use
    // it in place of waiting.
    bool Fire();

    // The tick count at which the next tick falls due; meaningful while the
    // timer is enabled.
    DWORD NextDue() const { return nextDue; }

private:
    friend void PassTime(DWORD &ticks, DWORD milliseconds);
    friend class PacedInput;
    unsigned pace() const { return interval < ShortestInterval ? ShortestInterval : interval; }
    bool paced() const { return interval < ShortestInterval; }
    // Delivers the tick for the tick count `now`; the next one falls due at
    // the first interval's end after it.
    void deliver(DWORD now);
    // A full interval from now.
    void start();
    // Wakes the thread when the next tick falls due (real time only).
    void arm();
    void wake();

    QTimer wakeUp;
    unsigned interval = 1000;
    bool enabled = false;
    DWORD startedAt = 0;
    DWORD nextDue = 0;
    // The tick count the last tick was delivered at (or the timer switched
    // on): a tick before input is owed only once the count has moved on.
    DWORD lastReading = 0;
};

// The tick count at the moment the key event being handled happened: its
// time stamp, where the display server stamps keys on the tick count's clock
// (and on a replaced tick count, where a test stamps them), if it lies within
// the last second; otherwise, and outside the handling of a key, the tick
// count now. A key handled late still counts from when it was pressed.
DWORD InputTickCount();

// Moves the tick count that the replaced tick source reads, `ticks`, on by
// `milliseconds`, as time that passes with an idle thread: every tick that
// falls due on the way is delivered in the order they fall due, the count
// standing at its due time, and a handler that moves the count on is a thread
// kept busy. A tick already overdue comes first, at the count as it is.
void PassTime(DWORD &ticks, DWORD milliseconds);

// The program's window: a fixed-size dialog frame sized to its controls,
// centred on the desktop when first shown.
class TForm : public QWidget
{
    Q_OBJECT

public:
    explicit TForm(QWidget *parent = nullptr);

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &value);
    TColor Color() const { return color; }
    void SetColor(TColor value) { color = value; }
    TFont *Font() { return &formFont; }

    TNotifyEvent OnShow;

    // Runs OnShow, centres the window, shows and activates it, and puts the
    // focus on the first tab stop.
    void Show();

    // Sizes the client area to the controls as they were placed (before any
    // label fits itself to its caption) and links the tab stops in tab
    // order; called once the controls are made.
    void FinishLayout();

    const std::vector<TGraphicControl *> &GraphicControls() const { return graphics; }
    // The topmost visible graphic control under a point of the client area.
    TGraphicControl *GraphicControlAt(QPoint point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class TGraphicControl;
    void addGraphic(TGraphicControl *control) { graphics.push_back(control); }
    void deliverRelease(TGraphicControl *control, Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers modifiers,
                        Qt::MouseButtons stillHeld);
    void releaseLostButtons();

    std::vector<TGraphicControl *> graphics;
    // The control that took the last press; it hears every release until
    // all buttons are up.
    TGraphicControl *captured = nullptr;
    Qt::MouseButtons held;
    bool clickArmed = false;
    TColor color = clBtnFace;
    TFont formFont;
};
