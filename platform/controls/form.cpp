// SPDX-License-Identifier: GPL-3.0-or-later
// The form: layout and tab order, painting of the graphic controls from the
// topmost one that covers each dirty part, and mouse capture, clicks and
// releases lost to a modal box.
#include "platform/controls/form.h"

#include "platform/controls/fixed_frame.h"
#include "platform/controls/large_glyphs.h"
#include "platform/controls/windowed_controls.h"
#include "platform/input/key_codes.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <iterator>

TForm::TForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      formFont([this] { setFont(formFont.ToQFont()); })
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(formFont.ToQFont());
    GuardFixedFrame(this);
    InstallKeyTiming(this);
}

TForm::~TForm()
{
    accessibleParts.clear();
    captionParts.clear();
    AccessiblePartsGone(this);
}

int TForm::AddAccessiblePart(AccessiblePart part, std::initializer_list<TGraphicControl *> sources)
{
    const int index = int(accessibleParts.size());
    if (part.followsCaption) {
        captionParts.push_back(index);
    }
    accessibleParts.push_back(std::move(part));
    for (TGraphicControl *source : sources) {
        source->accessiblePart = index;
    }
    return index;
}

void TForm::SetCaption(const QString &value)
{
    if (windowTitle() != value) {
        setWindowTitle(value);
        for (const int part : captionParts) {
            AccessiblePartChanged(this, part);
        }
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

QPoint CentredOn(const QRect &area, QSize size)
{
    return QPoint(area.left() + std::max(0, (area.width() - size.width()) / 2),
                  area.top() + std::max(0, (area.height() - size.height()) / 2));
}

void TForm::Show()
{
    Dispatch([this] {
        if (OnShow) {
            OnShow(this);
        }
    });
    // Centred on the primary monitor, which need not be the one at the
    // desktop's origin: its offset counts, and with monitors of different
    // scales the place is in that monitor's own coordinates.
    if (const QScreen *primary = QGuiApplication::primaryScreen()) {
        move(CentredOn(primary->geometry(), size()));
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
    const qreal ratio = painter.device()->devicePixelRatio();
    if (ratio != preparedRatio) {
        // A screen of a new scale: the pictures shown are drawn for it as
        // they are painted, and the hidden ones right after, so that none is
        // drawn in the moment it first shows.
        preparedRatio = ratio;
        QTimer::singleShot(0, this, [this, ratio] {
            for (const TGraphicControl *control : graphics) {
                if (const auto *image = qobject_cast<const TImage *>(control)) {
                    image->Prepare(ratio);
                }
            }
        });
    }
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
