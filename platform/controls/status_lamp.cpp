// SPDX-License-Identifier: GPL-3.0-or-later
// The status lamp, painted as shapes and text: the painter of the form's
// backing store is already at the screen's device pixel ratio, so every
// edge lands on the device's own pixels. The plate is dark under white text
// (about 14:1) whatever the window's picture shows beneath it.
#include "platform/controls/status_lamp.h"

#include "platform/controls/form.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {

const QColor Plate(38, 38, 38);
const QColor PlateRim(110, 110, 110);
const QColor Text(255, 255, 255);
const QColor UnlitRing(170, 170, 170);
// Space around the lamp and the text, and between them.
constexpr int Padding = 4;
constexpr int Gap = 5;

} // namespace

TStatusLamp::TStatusLamp(TForm *owner) : TGraphicControl(owner), font([this] { changed(); })
{
    qfont = font.ToQFont();
}

void TStatusLamp::SetCaption(const QString &value)
{
    if (caption != value) {
        caption = value;
        changed();
        toldAccessibility();
    }
}

void TStatusLamp::SetLampColor(TColor value)
{
    if (lampColor != value) {
        lampColor = value;
        invalidate();
    }
}

void TStatusLamp::SetLit(bool value)
{
    if (lit != value) {
        lit = value;
        invalidate();
    }
}

void TStatusLamp::changed()
{
    qfont = font.ToQFont();
    // At a fractional scale the plate's soft edge reaches into the device
    // pixels its neighbours share: the old place is repainted a little
    // beyond, so that no sliver of a longer plate stays behind.
    if (Visible()) {
        Owner()->update(BoundsRect().adjusted(-1, -1, 1, 1));
    }
    fitLater();
}

void TStatusLamp::fit()
{
    const QFontMetrics metrics(qfont);
    const int height = std::max(Height(), metrics.height() + 4);
    const int lamp = height - 2 * Padding;
    const int width = Padding + lamp + Gap + metrics.horizontalAdvance(caption) + Padding + height / 4;
    setBoundsRect(QRect(Left(), Top(), width, height));
}

QPointF TStatusLamp::LampCentre() const
{
    const QRectF rect = BoundsRect();
    const qreal radius = (rect.height() - 2 * Padding) / 2;
    return {rect.left() + Padding + radius, rect.center().y()};
}

void TStatusLamp::Paint(QPainter &painter) const
{
    const QRectF rect = BoundsRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The plate: a rounded bar, its rim inside its bounds.
    const qreal radius = rect.height() / 2;
    painter.setPen(QPen(PlateRim, 1));
    painter.setBrush(Plate);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    // The lamp: lit, a glowing disc with a dark rim; unlit, a ring.
    const QPointF centre = LampCentre();
    const qreal lampRadius = (rect.height() - 2 * Padding) / 2;
    const QColor colour = ToQColor(lampColor);
    if (lit) {
        QRadialGradient glow(centre - QPointF(lampRadius, lampRadius) * 0.35, lampRadius * 1.4);
        glow.setColorAt(0, colour.lighter(170));
        glow.setColorAt(0.45, colour);
        glow.setColorAt(1, colour.darker(140));
        painter.setPen(QPen(colour.darker(220), 1));
        painter.setBrush(glow);
        painter.drawEllipse(centre, lampRadius - 0.5, lampRadius - 0.5);
    } else {
        painter.setPen(QPen(UnlitRing, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, lampRadius - 1, lampRadius - 1);
    }

    // The text, centred in the plate's height.
    painter.setFont(qfont);
    painter.setPen(Text);
    const QRectF textRect(centre.x() + lampRadius + Gap, rect.top(), rect.right() - centre.x() - lampRadius - Gap,
                          rect.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    painter.restore();
}
