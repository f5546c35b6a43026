// SPDX-License-Identifier: GPL-3.0-or-later
// The list box: rows of one height drawn and scrolled by hand, so that its
// cost does not grow with the number of entries.
#include "platform/controls/list_box.h"

#include "platform/controls/accessibility_hooks.h"
#include "platform/controls/form.h"
#include "platform/runtime/sysutils.h"

#include <QAccessible>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

using namespace Qt::StringLiterals;

void TStrings::Add(const QString &text)
{
    texts.append(text);
    list->itemsChanged();
    AccessibleListAdded(list, int(texts.size()) - 1);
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
    const bool hadSelection = list->ItemIndex() >= 0;
    texts.clear();
    list->SetItemIndex(-1);
    list->itemsChanged();
    AccessibleListCleared(list, hadSelection);
}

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
        AccessibleListSelected(this, selected);
    }
    viewport()->update();
}

QString TListBox::SpokenEntry(int index) const
{
    const QString &text = items.texts.at(index);
    return SpokenForm ? SpokenForm(text) : text;
}

void TListBox::SetColor(TColor value)
{
    setBackground(value);
}

void TListBox::SetItemHeight(int value)
{
    const int height = std::max(1, value);
    if (height == itemHeight) {
        return;
    }
    itemHeight = height;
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

bool TListBox::event(QEvent *event)
{
    // The sunken frame, as the style's lines draw it at 1x, but in whole
    // pixels of the window: drawn as lines, its right and bottom edges fall
    // off the control's last device pixels at scales such as 1.25.
    if (event->type() == QEvent::Paint && frameShape() == QFrame::WinPanel && frameShadow() == QFrame::Sunken &&
        !(horizontalScrollBar()->isVisible() && verticalScrollBar()->isVisible())) {
        QPainter painter(this);
        const QRect r = frameRect();
        const QPalette &colours = palette();
        const auto line = [&painter](int x, int y, int width, int height, const QColor &colour) {
            painter.fillRect(QRect(x, y, width, height), colour);
        };
        const int x = r.x();
        const int y = r.y();
        const int w = r.width();
        const int h = r.height();
        // Outer edges: dark top and left, light bottom and right.
        line(x, y, 1, h - 1, colours.dark().color());
        line(x, y, w - 1, 1, colours.dark().color());
        line(x, y + h - 1, w, 1, colours.light().color());
        line(x + w - 1, y, 1, h, colours.light().color());
        if (w > 4 && h > 4) {
            // Inner edges: shadow top and left, midlight bottom and right.
            line(x + 1, y + 1, 1, h - 3, colours.shadow().color());
            line(x + 1, y + 1, w - 3, 1, colours.shadow().color());
            line(x + 1, y + h - 2, w - 2, 1, colours.midlight().color());
            line(x + w - 2, y + 1, 1, h - 2, colours.midlight().color());
        }
        return true;
    }
    return QAbstractScrollArea::event(event);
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
    // The screen reader hears the selected entry after the list's name. Qt
    // tells it of the list's own focus once this handler has returned, which
    // would drown the entry's: the entry follows from the event loop.
    if (itemIndex >= 0 && QAccessible::isActive()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (hasFocus() && itemIndex >= 0) {
                    AccessibleListSelected(this, itemIndex);
                }
            },
            Qt::QueuedConnection);
    }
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
