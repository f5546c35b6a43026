// The window classes on Qt widgets. Labels and pictures are painted by their
// form so that they stack in creation order beneath every windowed control.
#include "controls.h"

#include "forms.h"
#include "key_letters.h"
#include "large_text.h"
#include "x11_display.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

QColor ToQColor(TColor color)
{
    if (color == clWindowText) {
        return QColor(0, 0, 0);
    }
    if (color == clBtnFace) {
        return QColor(240, 240, 240);
    }
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void Dispatch(const std::function<void()> &handler)
{
    if (!handler) {
        return;
    }
    try {
        handler();
    } catch (const Exception &error) {
        Application->ShowException(error);
    } catch (const std::exception &error) {
        Application->ShowException(Exception(QString::fromLocal8Bit(error.what())));
    }
}

WORD VirtualKeyOf(int qtKey)
{
    // Qt's codes for space, digits and capital letters are the Windows ones.
    if (qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return static_cast<WORD>(qtKey);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return static_cast<WORD>(0x70 + (qtKey - Qt::Key_F1));
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

WORD VirtualKeyOf(const QKeyEvent &event)
{
    const WORD key = VirtualKeyOf(event.key());
    if (key != 0 || !IsNonLatinLetter(event.key())) {
        return key;
    }
    return LatinLetterKeyOfScanCode(event.nativeScanCode());
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState state = 0;
    state |= modifiers.testFlag(Qt::ShiftModifier) ? ssShift : 0;
    state |= modifiers.testFlag(Qt::AltModifier) ? ssAlt : 0;
    state |= modifiers.testFlag(Qt::ControlModifier) ? ssCtrl : 0;
    state |= buttons.testFlag(Qt::LeftButton) ? ssLeft : 0;
    state |= buttons.testFlag(Qt::RightButton) ? ssRight : 0;
    state |= buttons.testFlag(Qt::MiddleButton) ? ssMiddle : 0;
    return state;
}

// ---- TFont ----

void TFont::SetName(const QString &value)
{
    if (name != value) {
        name = value;
        changed();
    }
}

void TFont::SetHeight(int value)
{
    if (height != value) {
        height = value;
        changed();
    }
}

void TFont::SetStyle(TFontStyles value)
{
    if (style != value) {
        style = value;
        changed();
    }
}

void TFont::SetColor(TColor value)
{
    if (color != value) {
        color = value;
        changed();
    }
}

void TFont::Assign(const QString &face, int pixelHeight, TFontStyles styles, TColor colour)
{
    if (name != face || height != pixelHeight || style != styles || color != colour) {
        name = face;
        height = pixelHeight;
        style = styles;
        color = colour;
        changed();
    }
}

QFont TFont::ToQFont() const
{
    QFont font(name);
    font.setPixelSize(std::max(1, height));
    font.setBold((style & fsBold) != 0);
    font.setItalic((style & fsItalic) != 0);
    font.setUnderline((style & fsUnderline) != 0);
    return font;
}

void TFont::changed()
{
    if (onChanged) {
        onChanged();
    }
}

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TForm *owner) : QObject(owner), owner(owner)
{
    owner->addGraphic(this);
}

void TGraphicControl::SetBounds(int left, int top, int width, int height)
{
    // A fit put off comes first, as it would have come without the delay.
    settle();
    setBoundsRect(QRect(left, top, width, height));
}

void TGraphicControl::fitLater()
{
    fitPending = true;
}

void TGraphicControl::settle() const
{
    if (fitPending) {
        // Every control is made by new on its form, never const.
        auto *self = const_cast<TGraphicControl *>(this);
        self->fitPending = false;
        self->fit();
    }
}

void TGraphicControl::setBoundsRect(const QRect &rect)
{
    if (rect == bounds) {
        return;
    }
    invalidate();
    bounds = rect;
    invalidate();
}

void TGraphicControl::SetVisible(bool value)
{
    if (visible != value) {
        visible = value;
        owner->update(bounds);
    }
}

void TGraphicControl::invalidate() const
{
    if (visible && !bounds.isEmpty()) {
        owner->update(bounds);
    }
}

void TGraphicControl::invalidate(const QRect &part) const
{
    const QRect area = part & bounds;
    if (visible && !area.isEmpty()) {
        owner->update(area);
    }
}

// ---- TLabel ----

TLabel::TLabel(TForm *owner) : TGraphicControl(owner), font([this] { fontChanged(); })
{
    qfont = font.ToQFont();
}

void TLabel::SetCaption(const QString &value)
{
    if (caption == value) {
        return;
    }
    // Large digits that change in their cells (a running clock's hundredths)
    // repaint only the ink that changed; the label keeps its place.
    if (fitted() && LargeText::Applies(qfont)) {
        const QRect rect = BoundsRect();
        if (const auto ink =
                LargeText::ChangedInk(qfont, ToQColor(font.Color()), largeTextOrigin(rect), caption, value)) {
            caption = value;
            laidOutStale = true;
            invalidate(*ink);
            return;
        }
    }
    caption = value;
    laidOutStale = true;
    largeWidth = -1;
    invalidate();
    AdjustBounds();
}

void TLabel::SetColor(TColor value)
{
    if (color != value) {
        color = value;
        invalidate();
    }
}

void TLabel::SetTransparent(bool value)
{
    if (transparent != value) {
        transparent = value;
        invalidate();
    }
}

void TLabel::SetAlignment(TAlignment value)
{
    if (alignment != value) {
        alignment = value;
        invalidate();
        AdjustBounds();
    }
}

void TLabel::SetAutoSize(bool value)
{
    if (autoSize != value) {
        autoSize = value;
        AdjustBounds();
    }
}

void TLabel::RefreshFont()
{
    fontChanged();
}

void TLabel::fontChanged()
{
    qfont = font.ToQFont();
    laidOutStale = true;
    largeWidth = -1;
    invalidate();
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    if (!autoSize) {
        return;
    }
    // The old place is given back to the form at once; the new one is taken
    // when the label is next asked for it, at the latest just before the
    // form paints: a caption written many times in one go is measured once.
    invalidate();
    fitLater();
}

void TLabel::fit()
{
    if (!autoSize) {
        return;
    }
    const QFontMetrics metrics(qfont);
    const QString text = caption.isEmpty() ? u" "_s : caption;
    const int width = LargeText::Applies(qfont) ? LargeText::Width(qfont, text) : metrics.horizontalAdvance(text);
    const int height = metrics.height();
    const int left = alignment == taRightJustify ? Left() + Width() - width : Left();
    setBoundsRect(QRect(left, Top(), width, height));
}

void TLabel::Paint(QPainter &painter) const
{
    const QRect rect = BoundsRect();
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    if (!transparent) {
        painter.fillRect(rect, ToQColor(color));
    }
    if (!caption.isEmpty()) {
        const bool large = LargeText::Applies(qfont);
        if (!large && laidOutStale) {
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.setText(caption);
            laidOut.prepare(QTransform(), qfont);
            laidOutStale = false;
        }
        if (large) {
            LargeText::Draw(painter, largeTextOrigin(rect), qfont, ToQColor(font.Color()), caption);
        } else {
            qreal offset = 0;
            if (alignment != taLeftJustify) {
                const qreal spare = rect.width() - laidOut.size().width();
                offset = alignment == taRightJustify ? spare : spare / 2;
            }
            painter.setFont(qfont);
            painter.setPen(ToQColor(font.Color()));
            painter.drawStaticText(QPointF(rect.left() + offset, rect.top()), laidOut);
        }
    }
    painter.restore();
}

QPoint TLabel::largeTextOrigin(const QRect &rect) const
{
    int offset = 0;
    if (alignment != taLeftJustify) {
        if (largeWidth < 0) {
            largeWidth = LargeText::Width(qfont, caption);
        }
        const int spare = rect.width() - largeWidth;
        // Glyph images go on whole pixels.
        offset = alignment == taRightJustify ? spare : int(qreal(spare) / 2);
    }
    return rect.topLeft() + QPoint(offset, 0);
}

// ---- TImage ----

TImage::TImage(TForm *owner) : TGraphicControl(owner) {}

void TImage::SetPicture(const QImage &image)
{
    picture = image;
    invalidate();
    SetBounds(Left(), Top(), picture.width(), picture.height());
}

void TImage::Paint(QPainter &painter) const
{
    painter.drawImage(BoundsRect().topLeft(), picture);
}

// ---- windowed controls ----

void TWinControl::SetTabStop(bool value)
{
    tabStop = value;
    self->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::applyFont()
{
    QFont qfont = font.ToQFont();
    self->setFont(qfont);
    QPalette palette = self->palette();
    palette.setColor(QPalette::WindowText, ToQColor(font.Color()));
    palette.setColor(QPalette::ButtonText, ToQColor(font.Color()));
    palette.setColor(QPalette::Text, ToQColor(font.Color()));
    self->setPalette(palette);
}

namespace {

void prepareWindowed(QWidget *widget)
{
    // A windowed control takes the mouse presses that land on it; they never
    // fall through to the pictures beneath.
    widget->setAttribute(Qt::WA_NoMousePropagation);
}

} // namespace

// ---- the moment of a key ----

namespace {

// When a key event happened on the tick count's clock, as far as its time
// stamp can tell: none where the stamp is on another clock, missing (0), in
// the future or more than a second old.
std::optional<DWORD> keyMoment(const QInputEvent *event, DWORD now)
{
    constexpr DWORD oldest = 1000;
    const auto stamp = static_cast<DWORD>(event->timestamp());
    if (stamp == 0 || !(TickSourceReplaced() || DisplayTimeIsTickCount()) || now - stamp > oldest) {
        return std::nullopt;
    }
    return stamp;
}

// The moment of the key event whose handler runs now, if it has one.
std::optional<DWORD> &currentKeyMoment()
{
    static std::optional<DWORD> moment;
    return moment;
}

// Holds the moment of a key event while its handlers run.
class KeyMoment
{
public:
    explicit KeyMoment(const QKeyEvent *event) : saved(currentKeyMoment())
    {
        currentKeyMoment() = keyMoment(event, GetTickCount());
    }
    ~KeyMoment() { currentKeyMoment() = saved; }
    KeyMoment(const KeyMoment &) = delete;
    KeyMoment &operator=(const KeyMoment &) = delete;

private:
    std::optional<DWORD> saved;
};

} // namespace

DWORD InputTickCount()
{
    return currentKeyMoment().value_or(GetTickCount());
}

TButton::TButton(TForm *owner) : QPushButton(owner), TWinControl(this)
{
    prepareWindowed(this);
    // A focused button is pressed by Enter as well as by Space.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick) {
            Dispatch([this] { OnClick(this); });
        }
    });
}

void TButton::SetCaption(const QString &value)
{
    if (text() != value) {
        setText(value);
    }
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    const KeyMoment moment(event);
    WORD key = VirtualKeyOf(*event);
    if (OnKeyDown) {
        Dispatch([&] { OnKeyDown(this, key, ShiftStateOf(event->modifiers())); });
    }
    QPushButton::keyPressEvent(event);
}

void TButton::keyReleaseEvent(QKeyEvent *event)
{
    const KeyMoment moment(event);
    // The keyboard's auto-repeat is a run of key-downs; a release that only
    // stands between two repeats is no release.
    if (!event->isAutoRepeat() && OnKeyUp) {
        WORD key = VirtualKeyOf(*event);
        Dispatch([&] { OnKeyUp(this, key, ShiftStateOf(event->modifiers())); });
    }
    QPushButton::keyReleaseEvent(event);
}

void TStrings::Add(const QString &text)
{
    texts.append(text);
    list->itemsChanged();
}

QString TStrings::Strings(int index) const
{
    if (index < 0 || index >= texts.size()) {
        throw Exception(u"Listenindex überschreitet das Maximum (%1)"_s.arg(index));
    }
    return texts.at(index);
}

void TStrings::Clear()
{
    texts.clear();
    list->SetItemIndex(-1);
    list->itemsChanged();
}

namespace {

void setBackground(QWidget *widget, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    palette.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(palette);
}

} // namespace

TListBox::TListBox(TForm *owner) : QAbstractScrollArea(owner), TWinControl(this)
{
    prepareWindowed(this);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
}

void TListBox::SetItemIndex(int index)
{
    const int selected = index >= 0 && index < items.Count() ? index : -1;
    if (selected == itemIndex) {
        return;
    }
    itemIndex = selected;
    if (selected >= 0) {
        scrollTo(selected);
    }
    viewport()->update();
}

void TListBox::SetColor(TColor value)
{
    setBackground(this, value);
}

void TListBox::SetItemHeight(int value)
{
    itemHeight = std::max(1, value);
    updateScrollRange();
    viewport()->update();
}

int TListBox::TopIndex() const
{
    return verticalScrollBar()->value();
}

QRect TListBox::ItemRect(int index) const
{
    return QRect(0, (index - TopIndex()) * itemHeight, viewport()->width(), itemHeight);
}

void TListBox::itemsChanged()
{
    updateScrollRange();
    viewport()->update();
}

int TListBox::visibleRows() const
{
    // The frame's inside, which is where the viewport goes when the list is
    // laid out: right from the start, before the list is first shown.
    return std::max(1, contentsRect().height() / itemHeight);
}

void TListBox::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int rows = visibleRows();
    bar->setPageStep(rows);
    bar->setRange(0, std::max(0, items.Count() - rows));
}

void TListBox::scrollTo(int index)
{
    QScrollBar *bar = verticalScrollBar();
    const int rows = visibleRows();
    if (index < bar->value()) {
        bar->setValue(index);
    } else if (index >= bar->value() + rows) {
        bar->setValue(index - rows + 1);
    }
}

int TListBox::rowAt(int y) const
{
    if (y < 0) {
        return -1;
    }
    const int row = TopIndex() + y / itemHeight;
    return row < items.Count() ? row : -1;
}

void TListBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int top = TopIndex();
    const int first = top + std::max(0, area.top()) / itemHeight;
    const int last = std::min<int>(items.Count() - 1, top + area.bottom() / itemHeight);
    painter.setFont(QWidget::font());
    for (int row = first; row <= last; ++row) {
        const QRect rect = ItemRect(row);
        const bool selected = row == itemIndex;
        if (selected) {
            painter.fillRect(rect, palette().color(QPalette::Highlight));
        }
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, items.texts.at(row));
    }
    if (hasFocus()) {
        paintFocusMark(painter);
    }
}

void TListBox::paintFocusMark(QPainter &painter) const
{
    // The mark goes round the whole inside of the list, so that it shows
    // with the list empty, and does not vanish into the colour of a selected
    // row. It shows however the focus came: a click on the list is how the
    // keys usually get lost to it, and some styles draw the mark only after
    // a move by the keyboard.
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.state |= QStyle::State_KeyboardFocusChange;
    option.rect = viewport()->rect();
    option.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TListBox::selectRowAt(int y)
{
    const int row = rowAt(y);
    if (row >= 0) {
        SetItemIndex(row);
    }
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        selectRowAt(int(event->position().y()));
    }
    event->accept();
}

void TListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging past an edge selects the row at that edge.
    if (event->buttons() & Qt::LeftButton) {
        selectRowAt(std::clamp(int(event->position().y()), 0, viewport()->height() - 1));
    }
    event->accept();
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    const int count = items.Count();
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int current = std::max(0, itemIndex);
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        target = itemIndex < 0 ? 0 : current - 1;
        break;
    case Qt::Key_Down:
        target = itemIndex < 0 ? 0 : current + 1;
        break;
    case Qt::Key_PageUp:
        target = current - (visibleRows() - 1);
        break;
    case Qt::Key_PageDown:
        target = current + (visibleRows() - 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    SetItemIndex(std::clamp(target, 0, count - 1));
    event->accept();
}

void TListBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void TListBox::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TListBox::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TListBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

TComboBox::TComboBox(TForm *owner) : QComboBox(owner), TWinControl(this)
{
    prepareWindowed(this);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void TComboBox::SetColor(TColor value)
{
    setBackground(this, value);
}

TPanel::TPanel(TForm *owner) : QWidget(owner), TWinControl(this)
{
    prepareWindowed(this);
    SetTabStop(false);
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetColor(TColor value)
{
    if (color != value) {
        color = value;
        update();
    }
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, ToQColor(color));
    // Raised bevel: light top and left, shadow bottom and right.
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

// ---- TTimer ----

namespace {

// Every timer there is, in the order they were made: time passed by hand
// walks them all, input the paced ones.
std::vector<TTimer *> &allTimers()
{
    static std::vector<TTimer *> timers;
    return timers;
}

// Milliseconds from now until a due time on the wrapping tick count; a time
// already past gives 0.
DWORD waitUntil(DWORD due, DWORD now)
{
    const auto wait = static_cast<std::int32_t>(due - now);
    return wait > 0 ? static_cast<DWORD>(wait) : 0;
}

} // namespace

// Brings the paced timers up to the moment of a key or mouse-button event
// before anything handles it. It listens to the application only while one
// of them runs, so an idle program pays nothing for it.
class PacedInput : public QObject
{
public:
    using QObject::QObject;

    static void Running(bool running)
    {
        static QPointer<PacedInput> filter;
        static int count = 0;
        QCoreApplication *application = QCoreApplication::instance();
        count += running ? 1 : -1;
        if (!application) {
            return;
        }
        if (!filter) {
            filter = new PacedInput(application);
        }
        if (running && count == 1) {
            application->installEventFilter(filter);
        } else if (!running && count == 0) {
            application->removeEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            catchUp(keyMoment(static_cast<QInputEvent *>(event), GetTickCount()));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            catchUp(std::nullopt);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Each paced timer's tick for the moment of the input: the moment its
    // time stamp gives, where that is not before the timer was switched on,
    // else now.
    static void catchUp(std::optional<DWORD> stamped)
    {
        const DWORD now = GetTickCount();
        // By index: a handler may make a timer.
        auto &timers = allTimers();
        for (size_t i = 0; i < timers.size(); ++i) {
            TTimer *timer = timers[i];
            if (!timer->enabled || !timer->paced()) {
                continue;
            }
            const bool sinceOn = stamped && *stamped - timer->startedAt <= now - timer->startedAt;
            const DWORD moment = sinceOn ? *stamped : now;
            if (timer->lastReading != moment) {
                timer->deliver(moment);
            }
        }
    }
};

TTimer::TTimer(QObject *owner) : QObject(owner)
{
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    connect(&wakeUp, &QTimer::timeout, this, &TTimer::wake);
    allTimers().push_back(this);
}

TTimer::~TTimer()
{
    if (enabled && paced()) {
        PacedInput::Running(false);
    }
    auto &timers = allTimers();
    timers.erase(std::find(timers.begin(), timers.end(), this));
}

void TTimer::SetInterval(unsigned value)
{
    if (interval == value) {
        return;
    }
    const bool wasPaced = paced();
    interval = value;
    if (enabled) {
        if (wasPaced != paced()) {
            PacedInput::Running(paced());
        }
        start();
    }
}

void TTimer::SetEnabled(bool value)
{
    if (enabled == value) {
        return;
    }
    enabled = value;
    if (paced()) {
        PacedInput::Running(enabled);
    }
    if (enabled) {
        start();
    } else {
        wakeUp.stop();
    }
}

bool TTimer::Fire()
{
    if (!enabled) {
        return false;
    }
    deliver(GetTickCount());
    return true;
}

void TTimer::start()
{
    startedAt = GetTickCount();
    lastReading = startedAt;
    nextDue = startedAt + pace();
    arm();
}

void TTimer::deliver(DWORD now)
{
    const DWORD period = pace();
    nextDue = startedAt + ((now - startedAt) / period + 1) * period;
    lastReading = now;
    if (OnTimer) {
        // The handler reads the tick count the tick stands for.
        const TickReadingAt reading(now);
        Dispatch([this] { OnTimer(this); });
    }
    arm();
}

void TTimer::arm()
{
    if (!enabled || TickSourceReplaced()) {
        wakeUp.stop();
        return;
    }
    wakeUp.start(static_cast<int>(waitUntil(nextDue, GetTickCount())));
}

void TTimer::wake()
{
    if (!enabled || TickSourceReplaced()) {
        return;
    }
    const DWORD now = GetTickCount();
    if (waitUntil(nextDue, now) == 0) {
        deliver(now);
    } else {
        arm();
    }
}

void PassTime(DWORD &ticks, DWORD milliseconds)
{
    const DWORD begin = ticks;
    for (;;) {
        const DWORD passed = ticks - begin;
        if (passed > milliseconds) {
            // A handler kept the thread busy past the end.
            return;
        }
        TTimer *first = nullptr;
        DWORD soonest = 0;
        for (TTimer *timer : allTimers()) {
            if (!timer->enabled) {
                continue;
            }
            const DWORD wait = waitUntil(timer->nextDue, ticks);
            if (wait <= milliseconds - passed && (!first || wait < soonest)) {
                first = timer;
                soonest = wait;
            }
        }
        if (!first) {
            ticks = begin + milliseconds;
            return;
        }
        ticks += soonest;
        first->deliver(GetTickCount());
    }
}

// ---- TForm ----

TForm::TForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      formFont([this] { setFont(formFont.ToQFont()); })
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(formFont.ToQFont());
}

void TForm::SetCaption(const QString &value)
{
    if (windowTitle() != value) {
        setWindowTitle(value);
    }
}

TGraphicControl *TForm::GraphicControlAt(QPoint point) const
{
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        if ((*it)->Visible() && (*it)->BoundsRect().contains(point)) {
            return *it;
        }
    }
    return nullptr;
}

void TForm::FinishLayout()
{
    // Every control as it was placed: a label's fit to its caption, made
    // once the window's fonts are all in, is not waited for here.
    QRect extent;
    for (const TGraphicControl *control : graphics) {
        extent |= control->bounds;
    }
    std::vector<TWinControl *> stops;
    const auto children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        extent |= child->geometry();
        auto *control = dynamic_cast<TWinControl *>(child);
        if (control && control->TabStop()) {
            stops.push_back(control);
        }
    }
    setFixedSize(extent.right() + 1, extent.bottom() + 1);
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TWinControl *a, const TWinControl *b) { return a->TabOrder() < b->TabOrder(); });
    for (size_t i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i - 1]->Widget(), stops[i]->Widget());
    }
    if (!stops.empty()) {
        setFocusProxy(nullptr);
        stops.front()->Widget()->setFocus(Qt::OtherFocusReason);
    }
}

void TForm::Show()
{
    Dispatch([this] {
        if (OnShow) {
            OnShow(this);
        }
    });
    if (const QScreen *desktop = QGuiApplication::primaryScreen()) {
        const QRect area = desktop->geometry();
        move(std::max(0, (area.width() - width()) / 2), std::max(0, (area.height() - height()) / 2));
    }
    show();
    raise();
    activateWindow();
}

namespace {

// Whether a control paints every pixel of the rectangle, so that nothing
// beneath it shows there.
bool coversOpaquely(const TGraphicControl *control, const QRect &rect)
{
    if (!control->Visible() || !control->BoundsRect().contains(rect)) {
        return false;
    }
    if (const auto *label = qobject_cast<const TLabel *>(control)) {
        return !label->Transparent();
    }
    if (const auto *image = qobject_cast<const TImage *>(control)) {
        return !image->Picture().hasAlphaChannel();
    }
    return false;
}

} // namespace

void TForm::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Each dirty rectangle on its own, painted from the topmost control that
    // hides everything beneath it there: a running clock repaints its
    // hundredths, not the background and the placeholder digit under them,
    // and not even when the seconds change in the same refresh.
    for (const QRect &dirty : event->region()) {
        painter.setClipRect(dirty);
        auto first = graphics.begin();
        auto covering = std::find_if(graphics.rbegin(), graphics.rend(),
                                     [&](const TGraphicControl *control) { return coversOpaquely(control, dirty); });
        if (covering != graphics.rend()) {
            first = std::prev(covering.base());
        } else {
            painter.fillRect(dirty, ToQColor(color));
        }
        for (auto it = first; it != graphics.end(); ++it) {
            const TGraphicControl *control = *it;
            if (control->Visible() && control->BoundsRect().intersects(dirty)) {
                control->Paint(painter);
            }
        }
    }
}

namespace {

// The buttons the controls take: left, right and middle. A mouse's further
// buttons (back, forward and the rest) have no counterpart in the program's
// handlers and reach no control, so that a stray thumb click works no
// picture button.
constexpr Qt::MouseButtons ControlButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;

TMouseButton MouseButtonOf(Qt::MouseButton button)
{
    return button == Qt::RightButton ? mbRight : button == Qt::MiddleButton ? mbMiddle : mbLeft;
}

} // namespace

void TForm::mousePressEvent(QMouseEvent *event)
{
    if (!ControlButtons.testFlag(event->button())) {
        return;
    }
    const QPoint point = event->position().toPoint();
    if (!captured) {
        captured = GraphicControlAt(point);
        held = {};
        clickArmed = false;
    }
    if (!captured) {
        return;
    }
    held |= event->button();
    if (event->button() == Qt::LeftButton) {
        clickArmed = true;
    }
    TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    if (event->type() == QEvent::MouseButtonDblClick) {
        shift |= ssDouble;
    }
    TGraphicControl *control = captured;
    const QPoint local = point - control->BoundsRect().topLeft();
    if (control->OnMouseDown) {
        Dispatch([&] { control->OnMouseDown(control, MouseButtonOf(event->button()), shift, local.x(), local.y()); });
    }
}

void TForm::mouseReleaseEvent(QMouseEvent *event)
{
    TGraphicControl *control = captured;
    if (!control || !ControlButtons.testFlag(event->button())) {
        return;
    }
    const Qt::MouseButtons stillHeld = event->buttons() & ControlButtons;
    held &= stillHeld;
    if (stillHeld == Qt::NoButton) {
        captured = nullptr;
    }
    deliverRelease(control, event->button(), event->position().toPoint(), event->modifiers(), stillHeld);
}

void TForm::deliverRelease(TGraphicControl *control, Qt::MouseButton button, QPoint point,
                           Qt::KeyboardModifiers modifiers, Qt::MouseButtons stillHeld)
{
    const QPoint local = point - control->BoundsRect().topLeft();
    if (control->OnMouseUp) {
        Dispatch([&] {
            control->OnMouseUp(control, MouseButtonOf(button), ShiftStateOf(modifiers, stillHeld), local.x(),
                               local.y());
        });
    }
    if (button == Qt::LeftButton && clickArmed) {
        clickArmed = false;
        if (control->BoundsRect().contains(point) && control->OnClick) {
            Dispatch([&] { control->OnClick(control); });
        }
    }
}

void TForm::releaseLostButtons()
{
    // A modal box that opened while a button was held swallowed its
    // release. The control that took the press hears it now, as though the
    // button had come up when the box closed, so that nothing stays pressed
    // in and the next press starts afresh. It is no click.
    TGraphicControl *control = captured;
    if (!control) {
        return;
    }
    const QPoint point = mapFromGlobal(QCursor::pos());
    clickArmed = false;
    captured = nullptr;
    Qt::MouseButtons remaining = held;
    held = {};
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
        if (remaining & button) {
            remaining &= ~button;
            deliverRelease(control, button, point, QGuiApplication::keyboardModifiers(), remaining);
        }
    }
}

bool TForm::event(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::UpdateRequest) {
        // Before any paint: every control in its place, its new place marked
        // for painting with the rest.
        for (const TGraphicControl *control : graphics) {
            control->settle();
        }
    } else if (event->type() == QEvent::ApplicationFontChange) {
        LargeText::Forget();
        for (TGraphicControl *control : graphics) {
            if (auto *label = qobject_cast<TLabel *>(control)) {
                label->RefreshFont();
            }
        }
        update();
    } else if (event->type() == QEvent::WindowUnblocked && captured) {
        // After the code that opened the box has run to its end.
        QTimer::singleShot(0, this, &TForm::releaseLostButtons);
    }
    return QWidget::event(event);
}
