// SPDX-License-Identifier: GPL-3.0-or-later
// Labels and pictures. They mark the parts of the form that need painting
// and put off fitting themselves to their contents until their place is
// needed; the form does the painting.
#include "platform/controls/graphic_controls.h"

#include "platform/controls/accessibility_hooks.h"
#include "platform/controls/form.h"
#include "platform/controls/large_glyphs.h"
#include "platform/controls/picture_file.h"

#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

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
        toldAccessibility();
    }
}

void TGraphicControl::toldAccessibility() const
{
    if (accessiblePart >= 0) {
        AccessiblePartChanged(owner, accessiblePart);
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
            toldAccessibility();
            return;
        }
    }
    caption = value;
    laidOutStale = true;
    largeWidth = -1;
    invalidate();
    AdjustBounds();
    toldAccessibility();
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

void TImage::SetPicture(const QImage &image, PictureAtScale drawAtScale)
{
    // Comparing is cheap for the picture the control already holds: the
    // same shared image.
    if (image != picture) {
        picture = image;
        invalidate();
    }
    scaled.clear();
    atScale = std::move(drawAtScale);
    SetBounds(Left(), Top(), picture.width(), picture.height());
}

QImage TImage::PictureFor(qreal ratio) const
{
    if (ratio == 1.0 || !atScale) {
        return picture;
    }
    const QRect place = BoundsRect();
    for (const Scaled &drawn : scaled) {
        if (drawn.ratio == ratio && drawn.place == place) {
            return drawn.image;
        }
    }
    QImage image = atScale(place, ratio);
    if (image.size() != picture_file::DeviceRect(place, ratio).size()) {
        // Nothing drawn for this scale: the 1x picture, blown up.
        image = picture;
    }
    // A window moves between a few screens at most; the last few ratios are kept.
    if (scaled.size() >= 3) {
        scaled.erase(scaled.begin());
    }
    scaled.push_back({ratio, place, image});
    return image;
}

void TImage::Paint(QPainter &painter) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    if (ratio == 1.0 || !atScale) {
        painter.drawImage(BoundsRect().topLeft(), picture);
        return;
    }
    const QImage image = PictureFor(ratio);
    if (image.devicePixelRatio() != ratio) {
        painter.drawImage(BoundsRect().topLeft(), picture);
        return;
    }
    // Pixel for pixel on the device pixels of the control's place.
    const QRect device = picture_file::DeviceRect(BoundsRect(), ratio);
    painter.drawImage(QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio), image);
}

void ClickGraphicControl(TGraphicControl *control)
{
    const QPoint centre = QRect(QPoint(), control->BoundsRect().size()).center();
    if (control->OnMouseDown) {
        Dispatch([&] { control->OnMouseDown(control, mbLeft, ssLeft, centre.x(), centre.y()); });
    }
    if (control->OnMouseUp) {
        Dispatch([&] { control->OnMouseUp(control, mbLeft, 0, centre.x(), centre.y()); });
    }
    if (control->OnClick) {
        Dispatch([&] { control->OnClick(control); });
    }
}
