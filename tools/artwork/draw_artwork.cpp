// SPDX-License-Identifier: GPL-3.0-or-later
// Every picture of the main window (the background, the three lamps, the red
// and green hand pads, the four picture-button faces) and the application
// icons, drawn with QPainter at any device pixel ratio. kx_draw_artwork draws
// them at 1x when the program is built, and the program embeds the result:
// the window's pictures as plain pixels (picture_file.h), the icons as PNG
// files. On a screen of another scale the program draws the pictures again
// here, for that scale, from the same code. The repository holds no binary
// artwork and any picture can be reworked here.
//
// The window places labels, the list and the clock digits on top of the
// background at fixed pixel positions, and the opaque clock labels paint
// their rectangles in RGB 204,204,204. The drawing therefore keeps the panel
// exactly that grey wherever text sits; CalmAreasArePlain() refuses a
// background that breaks this. All text is drawn from font files opened
// directly, never from a family name, so that the output is identical on
// every machine that has the same fonts, and no drawing depends on time or
// chance.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRadialGradient>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTransform>

#include "platform/controls/picture_file.h"
#include "tools/artwork/artwork_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWidth = 782;
constexpr int kHeight = 289;

// The grey that the opaque labels paint; the panel must match it exactly.
const QColor kPanel(204, 204, 204);
// Frame, right-hand strip and the base with the hand pads.
const QColor kInk(17, 17, 17);
const QColor kYellow(255, 238, 0);

// Places of the controls that lie on top of the pictures drawn here.
const QPoint kUpperLamp(752, 80);
const QPoint kLowerLamp(738, 104);
constexpr int kLampSize = 17;
const QRect kHandPadsRed(251, 197, 215, 90);
const QRect kHandPadsGreen(251, 197, 215, 92);
constexpr int kButtonLeft = 731;
constexpr int kButtonTop = 127;
constexpr int kButtonWidth = 47;
constexpr int kButtonHeight = 19;

// The two hand-pad discs of the base.
const QPointF kLeftPad(300.0, 243.0);
const QPointF kRightPad(425.0, 243.0);
constexpr double kPadRadius = 34.0;

// Centre and radius of the dial arc at the right of the clock; its top is the
// middle of the 5-px rule at y 36..40 that runs into it.
const QPointF kDialCentre(627.0, 128.0);
constexpr double kDialRadius = 89.5;

// Why the last drawing or writing failed.
QString &lastError()
{
    static QString message;
    return message;
}

bool fail(const QString &message)
{
    lastError() = message;
    return false;
}

// ---------------------------------------------------------------- fonts ---

// Liberation Sans is metric-compatible with Arial, the face of the window's
// headings; DejaVu Sans is the fallback where Liberation is missing.
QString findFontFile(const QStringList &names)
{
    const QStringList dirs = {u"/usr/share/fonts/truetype/liberation2"_s, u"/usr/share/fonts/truetype/liberation"_s,
                              u"/usr/share/fonts/truetype/dejavu"_s, u"/usr/local/share/fonts"_s};
    for (const QString &name : names) {
        for (const QString &dir : dirs) {
            const QString path = dir + u'/' + name;
            if (QFile::exists(path)) {
                return path;
            }
        }
    }
    fail(u"none of the font files %1 found"_s.arg(names.join(u", "_s)));
    return {};
}

struct Fonts
{
    QString bold;
    QString italic;
};

// The fonts, looked for once; nothing where a file is missing or unreadable.
const std::optional<Fonts> &loadFonts()
{
    static const std::optional<Fonts> fonts = []() -> std::optional<Fonts> {
        const Fonts found{findFontFile({u"LiberationSans-Bold.ttf"_s, u"DejaVuSans-Bold.ttf"_s}),
                          findFontFile({u"LiberationSans-Italic.ttf"_s, u"DejaVuSans-Oblique.ttf"_s})};
        for (const QString &file : {found.bold, found.italic}) {
            if (file.isEmpty()) {
                return std::nullopt;
            }
            if (!QRawFont(file, 12.0, QFont::PreferNoHinting).isValid()) {
                fail(u"cannot read font %1"_s.arg(file));
                return std::nullopt;
            }
        }
        return found;
    }();
    return fonts;
}

QRawFont openFont(const QString &file, qreal pixelSize)
{
    return QRawFont(file, pixelSize, QFont::PreferNoHinting);
}

// Outline of a line of text, baseline at y 0, starting at x 0. Each glyph is
// widened by `stretch` and followed by `gap` extra pixels, which is how the
// logo gets its wide, tracked capitals.
QPainterPath textPath(const QRawFont &font, const QString &text, qreal stretch = 1.0, qreal gap = 0.0)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    qreal pen = 0.0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        QPainterPath glyph = font.pathForGlyph(glyphs[i]);
        glyph = QTransform::fromScale(stretch, 1.0).map(glyph);
        glyph.translate(pen, 0.0);
        path.addPath(glyph);
        pen += advances[i].x() * stretch + gap;
    }
    return path;
}

// A font whose capitals are `capHeight` pixels tall.
QRawFont capFont(const QString &fontFile, qreal capHeight)
{
    const QRawFont probe = openFont(fontFile, 100.0);
    return openFont(fontFile, 100.0 * capHeight / probe.capHeight());
}

// Capitals as tall as `box`, each widened by `stretch`, slanted by `slant`
// (pixels right per pixel up) and tracked so that they span exactly `box`.
QPainterPath fittedCapitals(const QString &fontFile, const QString &text, const QRectF &box, qreal stretch, qreal slant)
{
    const QRawFont font = capFont(fontFile, box.height());
    const QTransform shear(1.0, 0.0, -slant, 1.0, 0.0, 0.0);
    const qreal bare = shear.map(textPath(font, text, stretch)).boundingRect().width();
    const qreal gap = text.size() > 1 ? (box.width() - bare) / qreal(text.size() - 1) : 0.0;
    QPainterPath path = shear.map(textPath(font, text, stretch, gap));
    const QRectF bounds = path.boundingRect();
    // The baseline sits on the bottom of the box; round letters overshoot it
    // by a fraction of a pixel, as they do in print.
    path.translate(box.left() - bounds.left(), box.bottom());
    return path;
}

// ----------------------------------------------------------------- logo ---

// Three slanted bars, the middle one the longest, their right ends on a line
// with the slant of the logo's capitals; `box` is their extent at the bottom.
QPainterPath speedLines(const QRectF &box, qreal slant)
{
    QPainterPath lines;
    const qreal thick = box.height() * 0.21;
    const qreal lengths[3] = {0.62, 1.0, 0.80};
    for (int i = 0; i < 3; ++i) {
        const qreal top = box.top() + i * (box.height() - thick) / 2.0;
        const qreal bottom = top + thick;
        const qreal shift = slant * (box.bottom() - bottom);
        const qreal end = box.right() + shift;
        const qreal start = end - box.width() * lengths[i];
        const qreal rise = slant * thick;
        QPainterPath bar;
        bar.moveTo(start, bottom);
        bar.lineTo(end, bottom);
        bar.lineTo(end + rise, top);
        bar.lineTo(start + rise, top);
        bar.closeSubpath();
        lines.addPath(bar);
    }
    return lines;
}

// The word-mark: three yellow speed lines leading slanted white capitals,
// each with a dark drop shadow. `box` is the extent of the white and yellow
// parts; the shadow falls `shadow` pixels right of and below them.
void drawLogo(QPainter &p, const Fonts &fonts, const QRectF &box, qreal shadow, const QColor &shadowColour)
{
    constexpr qreal slant = 0.27;
    const qreal linesWidth = box.width() * 0.205;
    const qreal textLeft = box.left() + linesWidth + box.width() * 0.025;
    const QString word = u"KRONOLUX"_s;
    const QRectF textBox(textLeft, box.top(), box.right() - textLeft, box.height());
    // Wide letters a third of their height apart, whatever the size.
    const qreal natural = textPath(capFont(fonts.bold, box.height()), word).boundingRect().width();
    const qreal gaps = (word.size() - 1) * box.height() / 3.0;
    const qreal stretch = (textBox.width() - slant * box.height() - gaps) / natural;
    const QPainterPath text = fittedCapitals(fonts.bold, word, textBox, stretch, slant);

    const QPainterPath lines = speedLines(QRectF(box.left(), box.top(), linesWidth, box.height()), slant);

    p.save();
    p.setPen(Qt::NoPen);
    if (shadow > 0.0) {
        p.setBrush(shadowColour);
        p.drawPath(lines.translated(shadow, shadow));
        p.drawPath(text.translated(shadow, shadow));
    }
    p.setBrush(kYellow);
    p.drawPath(lines);
    p.setBrush(Qt::white);
    p.drawPath(text);
    p.restore();
}

// ----------------------------------------------------------------- hand ---

// A black open hand seen from above, fingers up, the thumb on the right: the
// left hand of a solver resting on a pad. Built from capsules in a
// 100-unit frame and then scaled to `height` pixels about `centre`.
QPainterPath handPath(const QPointF &centre, qreal height, bool mirrored)
{
    QPainterPath hand;

    // The pieces wind in different directions, so they are united rather
    // than added: overlaps must stay filled.
    auto capsule = [&hand](QPointF base, qreal length, qreal width, qreal degreesFromUp) {
        QPainterPath c;
        c.addRoundedRect(QRectF(-width / 2.0, -length, width, length + width / 2.0), width / 2.0, width / 2.0);
        QTransform t;
        t.translate(base.x(), base.y());
        t.rotate(degreesFromUp);
        hand = hand.united(t.map(c));
    };

    // Palm, slightly narrower at the wrist.
    QPainterPath palm;
    palm.moveTo(-21.0, -4.0);
    palm.cubicTo(-22.0, 12.0, -19.0, 24.0, -13.0, 32.0);
    palm.lineTo(-12.0, 44.0);
    palm.quadTo(-12.0, 47.0, -9.0, 47.0);
    palm.lineTo(11.0, 47.0);
    palm.quadTo(14.0, 47.0, 14.0, 44.0);
    palm.lineTo(15.0, 32.0);
    palm.cubicTo(20.0, 25.0, 22.0, 14.0, 21.0, -4.0);
    palm.closeSubpath();
    hand = palm;

    // Pinky, ring, middle and index finger, fanned out a little.
    capsule(QPointF(-15.5, 1.0), 29.0, 9.0, -13.0);
    capsule(QPointF(-5.0, -2.0), 39.0, 9.6, -4.5);
    capsule(QPointF(6.0, -2.5), 43.0, 9.8, 3.0);
    capsule(QPointF(16.0, 0.0), 37.0, 9.4, 11.0);
    // Thumb, spread away from the palm.
    capsule(QPointF(14.0, 27.0), 31.0, 11.0, 47.0);

    const QRectF bounds = hand.boundingRect();
    const qreal scale = height / bounds.height();
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.scale(mirrored ? -scale : scale, scale);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(hand);
}

// A glossy yellow disc with a dark rim, as on the base and in the icon. Only
// yellow tones are used, so that recolourHandPads() can turn it red or green.
void drawPadDisc(QPainter &p, const QPointF &centre, qreal radius)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 96, 0));
    p.drawEllipse(centre, radius, radius);
    QRadialGradient body(centre, radius, centre + QPointF(-radius * 0.35, -radius * 0.4));
    body.setColorAt(0.0, QColor(255, 255, 175));
    body.setColorAt(0.35, QColor(255, 244, 40));
    body.setColorAt(0.8, QColor(255, 220, 0));
    body.setColorAt(1.0, QColor(214, 170, 0));
    p.setBrush(body);
    const qreal inner = radius - std::max(1.0, radius * 0.045);
    p.drawEllipse(centre, inner, inner);
    p.restore();
}

void drawHandPad(QPainter &p, const QPointF &centre, qreal radius, bool rightHand)
{
    drawPadDisc(p, centre, radius);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(handPath(centre + QPointF(0.0, radius * 0.02), radius * 1.5, rightHand));
    p.restore();
}

// -------------------------------------------------------------- buttons ---

// A grey bevelled button face with one italic word. The background carries
// the `pressed` variant under each picture button: a shade lighter and with
// a smaller word, so that hiding the picture looks like pressing it.
void drawButtonFace(QPainter &p, const Fonts &fonts, const QRect &r, const QString &word, bool pressed)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0.0, pressed ? QColor(236, 236, 236) : QColor(222, 222, 222));
    face.setColorAt(1.0, pressed ? QColor(208, 208, 208) : QColor(184, 184, 184));
    p.fillRect(r, face);
    // Light from the top left: white top and left edges, dark lower and right.
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), Qt::white);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), pressed ? QColor(250, 250, 250) : QColor(242, 242, 242));
    p.fillRect(QRect(r.left() + 1, r.bottom() - 1, r.width() - 2, 1),
               pressed ? QColor(160, 160, 160) : QColor(128, 128, 128));
    p.fillRect(QRect(r.right() - 1, r.top() + 1, 1, r.height() - 2),
               pressed ? QColor(160, 160, 160) : QColor(128, 128, 128));
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pressed ? QColor(92, 92, 92) : QColor(56, 56, 56));
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), pressed ? QColor(92, 92, 92) : QColor(56, 56, 56));

    const QRawFont font = openFont(fonts.italic, pressed ? 10.0 : 11.0);
    QPainterPath text = textPath(font, word);
    const QRectF bounds = text.boundingRect();
    const qreal baseline = std::round(r.top() + (r.height() - 1 + font.capHeight()) / 2.0);
    text.translate(r.left() + (r.width() - bounds.width()) / 2.0 - bounds.left(), baseline);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(text);
    p.restore();
}

const QString kButtonWords[4] = {u"Reset"_s, u"Discard"_s, u"Pop"_s, u"Edit"_s};

QRect buttonRect(int index)
{
    return QRect(kButtonLeft, kButtonTop + index * kButtonHeight, kButtonWidth, kButtonHeight);
}

// ---------------------------------------------------------------- lamps ---

// The bezel a lamp sits in. Both lamp places get the same bezel at the same
// sub-pixel phase, so one grey lamp picture fits either place.
void drawLampBezel(QPainter &p, const QPoint &place)
{
    const QPointF c = QPointF(place) + QPointF(kLampSize / 2.0, kLampSize / 2.0);
    p.save();
    p.setPen(Qt::NoPen);
    QLinearGradient ring(c + QPointF(0.0, -13.5), c + QPointF(0.0, 13.5));
    ring.setColorAt(0.0, QColor(18, 18, 18));
    ring.setColorAt(1.0, QColor(92, 92, 92));
    p.setBrush(ring);
    p.drawEllipse(c, 13.5, 13.5);
    p.setBrush(QColor(10, 10, 10));
    p.drawEllipse(c, 12.4, 12.4);
    // The empty socket, seen only if both lamp pictures of a place are hidden.
    QLinearGradient socket(c + QPointF(0.0, -7.5), c + QPointF(0.0, 7.5));
    socket.setColorAt(0.0, QColor(0, 0, 0));
    socket.setColorAt(1.0, QColor(44, 44, 44));
    p.setBrush(socket);
    p.drawEllipse(c, 7.5, 7.5);
    p.restore();
}

struct LampColours
{
    QColor glow;
    QColor body;
    QColor edge;
};

// A round glossy lamp, 15 px across, on `base`, the background under its
// place; the lamp's 17x17 square starts at `origin` in the picture.
QImage drawLamp(const QImage &base, const QPointF &origin, const LampColours &colours)
{
    QImage lamp = base.copy();
    QPainter p(&lamp);
    p.setRenderHint(QPainter::Antialiasing);
    if (!origin.isNull()) {
        p.translate(origin);
    }
    p.setPen(Qt::NoPen);
    const QPointF c(kLampSize / 2.0, kLampSize / 2.0);
    // Thin metal ring.
    QLinearGradient ring(QPointF(0.0, 0.5), QPointF(0.0, 16.5));
    ring.setColorAt(0.0, QColor(150, 150, 150));
    ring.setColorAt(1.0, QColor(40, 40, 40));
    p.setBrush(ring);
    p.drawEllipse(c, 8.0, 8.0);
    QRadialGradient body(c + QPointF(0.0, 1.0), 7.2, c + QPointF(-1.2, -1.8));
    body.setColorAt(0.0, colours.glow);
    body.setColorAt(0.55, colours.body);
    body.setColorAt(1.0, colours.edge);
    p.setBrush(body);
    p.drawEllipse(c, 7.0, 7.0);
    // Specular highlight, upper left.
    QRadialGradient shine(c + QPointF(-2.0, -3.2), 3.6);
    shine.setColorAt(0.0, QColor(255, 255, 255, 250));
    shine.setColorAt(0.6, QColor(255, 255, 255, 170));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(QRectF(c.x() - 5.6, c.y() - 6.0, 7.2, 5.4));
    p.end();
    return lamp;
}

// ---------------------------------------------------------- background ---

// The black base along the bottom: a tab rising under the hand pads that
// sweeps down to a lower band running to the right-hand strip.
QPainterPath basePath()
{
    QPainterPath base;
    base.moveTo(234.0, kHeight + 1.0);
    base.lineTo(234.0, 285.0);
    base.quadTo(250.0, 285.0, 250.0, 269.0);
    base.lineTo(250.0, 215.0);
    base.quadTo(250.0, 201.0, 264.0, 201.0);
    base.lineTo(468.0, 201.0);
    base.cubicTo(508.0, 201.0, 524.0, 245.0, 570.0, 245.0);
    base.lineTo(713.0, 245.0);
    base.quadTo(727.0, 245.0, 727.0, 231.0);
    base.lineTo(727.0, kHeight + 1.0);
    base.closeSubpath();
    return base;
}

// The light panel: the rounded window face left of the right-hand strip,
// less the base.
QPainterPath panelPath()
{
    QPainterPath face;
    face.addRoundedRect(QRectF(4.0, 4.0, 723.0, 281.0), 13.0, 13.0);
    return face.subtracted(basePath());
}

// The lighter face inside the right-hand strip; its left side bows out
// towards the panel around the buttons.
QPainterPath stripFacePath()
{
    QPainterPath face;
    face.moveTo(744.0, 9.0);
    face.lineTo(770.0, 9.0);
    face.quadTo(778.0, 9.0, 778.0, 17.0);
    face.lineTo(778.0, 272.0);
    face.quadTo(778.0, 280.0, 770.0, 280.0);
    face.lineTo(744.0, 280.0);
    face.cubicTo(727.0, 236.0, 727.0, 53.0, 744.0, 9.0);
    face.closeSubpath();
    return face;
}

void drawStrip(QPainter &p, const Fonts &fonts)
{
    const QPainterPath face = stripFacePath();
    p.save();
    p.setPen(Qt::NoPen);
    QLinearGradient shade(QPointF(0.0, 9.0), QPointF(0.0, 280.0));
    shade.setColorAt(0.0, QColor(84, 84, 84));
    shade.setColorAt(0.5, QColor(58, 58, 58));
    shade.setColorAt(1.0, QColor(40, 40, 40));
    p.setBrush(shade);
    p.drawPath(face);
    // A light rim along the curved side catches the light from the panel.
    p.setBrush(Qt::NoBrush);
    p.setClipPath(face);
    p.setPen(QPen(QColor(150, 150, 150, 150), 1.6));
    p.drawPath(face);
    p.setClipping(false);
    p.restore();

    // The logo's speed lines as an emblem at the top of the face.
    p.save();
    p.setPen(Qt::NoPen);
    const QPainterPath emblem = speedLines(QRectF(744.0, 27.0, 22.0, 12.0), 0.27);
    p.setBrush(QColor(10, 10, 10));
    p.drawPath(emblem.translated(1.0, 1.0));
    p.setBrush(kYellow);
    p.drawPath(emblem);
    p.restore();

    drawLampBezel(p, kUpperLamp);
    drawLampBezel(p, kLowerLamp);
    for (int i = 0; i < 4; ++i) {
        drawButtonFace(p, fonts, buttonRect(i), kButtonWords[i], true);
    }
    // A dark frame around the button stack seats it in the face.
    p.save();
    p.setPen(QPen(QColor(10, 10, 10), 1.0));
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRect(QRect(kButtonLeft - 1, kButtonTop - 1, kButtonWidth + 1, 4 * kButtonHeight + 1));
    p.restore();

    // Vent slots below the buttons.
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        const qreal y = 222.0 + i * 7.0;
        p.setBrush(QColor(12, 12, 12));
        p.drawRoundedRect(QRectF(741.0, y, 28.0, 3.0), 1.5, 1.5);
        p.setBrush(QColor(110, 110, 110, 110));
        p.drawRect(QRectF(742.0, y + 3.0, 26.0, 1.0));
    }
    p.restore();
}

// The yellow line above the clock: a rule with a rounded left end that
// bends down at its right end into the arc of the dial and thins out towards
// the arc's lower end. The arc stops short of the "Sesson average:" heading.
QPainterPath ruleAndArcPath()
{
    constexpr qreal ruleHalf = 2.5;
    constexpr qreal startDeg = 90.0;
    constexpr qreal endDeg = -66.0;
    constexpr int steps = 156;
    QPainterPath outer;
    QPainterPath inner;
    QPointF endPoint;
    qreal endHalf = 0.0;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        const qreal rad = (startDeg + (endDeg - startDeg) * t) * std::numbers::pi / 180.0;
        const qreal half = ruleHalf - 1.4 * std::pow(t, 1.8);
        const QPointF dir(std::cos(rad), -std::sin(rad));
        const QPointF o = kDialCentre + dir * (kDialRadius + half);
        const QPointF in = kDialCentre + dir * (kDialRadius - half);
        if (i == 0) {
            outer.moveTo(o);
            inner.moveTo(in);
        } else {
            outer.lineTo(o);
            inner.lineTo(in);
        }
        endPoint = kDialCentre + dir * kDialRadius;
        endHalf = half;
    }
    QPainterPath arc = outer;
    arc.connectPath(inner.toReversed());
    arc.closeSubpath();

    const qreal ruleY = kDialCentre.y() - kDialRadius;
    QPainterPath rule;
    rule.addRoundedRect(QRectF(217.0, ruleY - ruleHalf, kDialCentre.x() - 217.0 + 0.5, 2.0 * ruleHalf), ruleHalf,
                        ruleHalf);
    QPainterPath cap;
    cap.addEllipse(endPoint, endHalf, endHalf);
    return arc.united(rule).united(cap);
}

// The dial at the right of the clock: the arc of the yellow line, white
// ticks with grey shadows in the manner of the headings, and a red swoosh
// over a grey shadow, all clear of the record labels beside it.
void drawRuleAndDial(QPainter &p)
{
    p.save();
    const QPainterPath line = ruleAndArcPath();
    p.setPen(Qt::NoPen);
    // Only the arc casts a shadow: the rule runs right above the headings.
    p.save();
    p.setClipRect(QRectF(kDialCentre.x(), 0.0, 200.0, kHeight));
    p.setBrush(QColor(150, 150, 150));
    p.drawPath(line.translated(1.2, 1.2));
    p.restore();
    p.setBrush(kYellow);
    p.drawPath(line);
    // A light streak along the top edge of the rule and the outer edge of the
    // arc gives the line some roundness.
    p.save();
    p.setClipPath(line);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 170), 1.4));
    p.drawPath(line.translated(-0.6, -1.4));
    p.restore();

    // Ticks every 10 degrees, long ones every 30, where the swoosh does not
    // cross.
    for (int deg = 70; deg >= -30; deg -= 10) {
        if (deg < 20 && deg > -20) {
            continue;
        }
        const bool major = deg % 30 == 0;
        const qreal rad = deg * std::numbers::pi / 180.0;
        const QPointF dir(std::cos(rad), -std::sin(rad));
        const QPointF a = kDialCentre + dir * (kDialRadius - 6.0);
        const QPointF b = kDialCentre + dir * (kDialRadius - (major ? 16.0 : 11.5));
        const qreal w = major ? 2.8 : 2.0;
        p.setPen(QPen(QColor(112, 112, 112), w, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(a + QPointF(1.2, 1.2), b + QPointF(1.2, 1.2));
        p.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(a, b);
    }

    // The swoosh: a blade that starts as a thin line low on the left and
    // sweeps up to a point at the top right, fullest near its end.
    QPainterPath swoosh;
    swoosh.moveTo(577.0, 143.0);
    swoosh.cubicTo(630.0, 146.5, 690.0, 137.0, 721.0, 99.5);
    swoosh.cubicTo(700.0, 117.0, 646.0, 138.0, 577.0, 143.0);
    swoosh.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 140, 140));
    p.drawPath(swoosh.translated(2.0, 3.0));
    QLinearGradient red(QPointF(577.0, 0.0), QPointF(721.0, 0.0));
    red.setColorAt(0.0, QColor(170, 0, 0));
    red.setColorAt(0.6, QColor(226, 18, 18));
    red.setColorAt(1.0, QColor(255, 52, 36));
    p.setBrush(red);
    p.drawPath(swoosh);
    p.restore();
}

void drawBase(QPainter &p, const Fonts &fonts)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(basePath());
    p.restore();

    drawHandPad(p, kLeftPad, kPadRadius, false);
    drawHandPad(p, kRightPad, kPadRadius, true);

    // Between the pads a small dark window, like the display of a timing mat.
    p.save();
    p.setPen(QPen(QColor(70, 70, 70), 1.0));
    p.setBrush(QColor(34, 34, 34));
    p.drawRoundedRect(QRectF(346.5, 236.5, 32.0, 13.0), 3.0, 3.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 96, 96));
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(354.5 + i * 8.0, 243.0), 1.5, 1.5);
    }
    p.restore();

    // Bottom right: the logo again, small, over a red rule and a line of
    // small capitals.
    const QRectF logo(588.0, 252.0, 124.0, 8.0);
    drawLogo(p, fonts, logo, 0.0, QColor());
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(224, 20, 20));
    p.drawRect(QRectF(logo.left(), 264.0, logo.width(), 2.0));
    const QPainterPath caption = fittedCapitals(fonts.bold, u"SPEEDCUBING TIMER"_s,
                                                QRectF(logo.left() + 1.0, 270.0, logo.width() - 2.0, 5.5), 1.0, 0.0);
    p.setBrush(QColor(236, 236, 236));
    p.drawPath(caption);
    p.restore();
}

QImage drawBackground(const Fonts &fonts, qreal ratio)
{
    QImage image(picture_file::DeviceRect(QRect(0, 0, kWidth, kHeight), ratio).size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(kInk);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Panel, with a faint bevel just inside the dark frame.
    const QPainterPath panel = panelPath();
    p.setPen(Qt::NoPen);
    p.setBrush(kPanel);
    p.drawPath(panel);
    p.save();
    p.setClipPath(panel);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(236, 236, 236), 1.2));
    p.drawPath(panel.translated(1.0, 1.0));
    p.setPen(QPen(QColor(150, 150, 150), 1.2));
    p.drawPath(panel.translated(-1.0, -1.0));
    p.restore();

    drawLogo(p, fonts, QRectF(36.0, 13.0, 359.0, 13.0), 2.0, QColor(40, 40, 40));

    drawRuleAndDial(p);
    drawStrip(p, fonts);
    drawBase(p, fonts);
    p.end();
    return image;
}

// Refuses a 1x background that puts anything but plain panel grey where the
// window's text goes: the list, the headings and their values, the clock
// digits and the scramble.
bool checkCalmAreas(const QImage &background)
{
    const QRect calm[] = {
        QRect(11, 39, 104, 240),  // "Sesson Times:" and the list of times
        QRect(128, 41, 108, 238), // headings and values of the left column
        QRect(211, 44, 273, 103), // clock digits
        QRect(128, 170, 552, 22), // the scramble
        QRect(456, 41, 114, 22),  // "Personal best's"
        QRect(504, 63, 70, 78),   // its "Average:" and "Single:" with values
        QRect(528, 191, 123, 24), // "Sesson average:" with its underline
        QRect(592, 215, 59, 22),  // and its value below
    };
    const QRgb grey = kPanel.rgb();
    for (const QRect &r : calm) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (background.pixel(x, y) != grey) {
                    return fail(u"background pixel %1,%2 is not panel grey"_s.arg(x).arg(y));
                }
            }
        }
    }
    return true;
}

// ------------------------------------------------------------ hand pads ---

// The red and green hand pads are the background itself with every yellow
// tone turned into the same tone of red or green. A pixel counts as yellow
// when both red and green exceed blue; its tone is then max(r, g) and its
// whitish part is b, so it becomes (max(r,g), b, b) or (b, max(r,g), b).
// Pure yellow turns into pure red or green, the pale highlight into a pale
// red or green, the anti-aliased edge against black into a dark red or green;
// greys and black are left alone, so the base and the hands stay as they are.
QImage recolourHandPads(const QImage &background, const QRect &area, bool green)
{
    QImage pads = background.copy(area);
    pads.setDevicePixelRatio(background.devicePixelRatio());
    for (int y = 0; y < pads.height(); ++y) {
        for (int x = 0; x < pads.width(); ++x) {
            const QColor c = pads.pixelColor(x, y);
            const int r = c.red();
            const int g = c.green();
            const int b = c.blue();
            if (std::min(r, g) <= b) {
                continue;
            }
            const int tone = std::max(r, g);
            pads.setPixelColor(x, y, green ? QColor(b, tone, b) : QColor(tone, b, b));
        }
    }
    return pads;
}

// ---------------------------------------------------------------- icons ---

QImage drawIcon(int size)
{
    // The round pad on a clear ground, so that it sits well on any menu or
    // title bar.
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = size / 2.0 - std::max(0.25, size / 64.0);
    drawHandPad(p, QPointF(size / 2.0, size / 2.0), radius, false);
    p.end();
    return icon;
}

// An application icon, on its clear ground, for the desktop's menus.
bool saveIcon(const QImage &image, const QString &dir, const QString &name)
{
    const QString path = dir + u'/' + name;
    if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
        return fail(u"cannot write %1"_s.arg(path));
    }
    return true;
}

// A picture of the window, in the form the program shows without decoding.
bool savePicture(const QImage &image, const QString &dir, const QString &name)
{
    const QString path = dir + u'/' + name;
    QFile file(path);
    if (image.isNull() || !file.open(QIODevice::WriteOnly) || file.write(picture_file::Encode(image)) < 0 ||
        !file.flush()) {
        return fail(u"cannot write %1"_s.arg(path));
    }
    return true;
}

// The background at a ratio, drawn once per ratio: the lamps and the hand
// pads are cut from it.
const QImage &backgroundAt(const Fonts &fonts, qreal ratio)
{
    static QHash<qreal, QImage> drawn;
    auto found = drawn.find(ratio);
    if (found == drawn.end()) {
        found = drawn.insert(ratio, drawBackground(fonts, ratio));
    }
    return *found;
}

// A picture for the device pixels of `device`, on which a painter draws in
// the coordinates of the picture's own place, whose top left is `place`.
QPointF originIn(const QRect &device, const QPoint &place, qreal ratio)
{
    return QPointF(place) - QPointF(device.topLeft()) / ratio;
}

} // namespace

namespace artwork {

QImage Picture(const QString &name, const QRect &place, qreal ratio)
{
    const std::optional<Fonts> &fonts = loadFonts();
    if (!fonts || !(ratio > 0.0) || ratio > 8.0 || place.isEmpty()) {
        return {};
    }
    const QRect device = picture_file::DeviceRect(place, ratio);
    if (name == u"background"_s) {
        return backgroundAt(*fonts, ratio).copy(device);
    }
    if (name.startsWith(u"lamp_"_s)) {
        const LampColours *colours = nullptr;
        static const LampColours grey{QColor(236, 236, 236), QColor(150, 150, 150), QColor(70, 70, 70)};
        static const LampColours red{QColor(255, 214, 150), QColor(255, 92, 24), QColor(150, 28, 0)};
        static const LampColours green{QColor(210, 255, 190), QColor(40, 210, 40), QColor(0, 96, 0)};
        colours = name == u"lamp_grey"_s    ? &grey
                  : name == u"lamp_red"_s   ? &red
                  : name == u"lamp_green"_s ? &green
                                            : nullptr;
        if (!colours) {
            return {};
        }
        QImage base = backgroundAt(*fonts, ratio).copy(device);
        base.setDevicePixelRatio(ratio);
        return drawLamp(base, originIn(device, place.topLeft(), ratio), *colours);
    }
    if (name == u"hands_red"_s || name == u"hands_green"_s) {
        return recolourHandPads(backgroundAt(*fonts, ratio), device, name == u"hands_green"_s);
    }
    const QString buttonNames[4] = {u"btn_reset"_s, u"btn_discard"_s, u"btn_pop"_s, u"btn_edit"_s};
    for (int i = 0; i < 4; ++i) {
        if (name == buttonNames[i]) {
            QImage button(device.size(), QImage::Format_RGB32);
            button.setDevicePixelRatio(ratio);
            // A device pixel that the face's edges only graze takes the
            // colour of its dark outer edge.
            button.fill(QColor(56, 56, 56));
            QPainter p(&button);
            const QPointF origin = originIn(device, place.topLeft(), ratio);
            if (!origin.isNull()) {
                p.translate(origin);
            }
            drawButtonFace(p, *fonts, QRect(QPoint(), place.size()), kButtonWords[i], false);
            p.end();
            return button;
        }
    }
    return {};
}

QImage Icon(int size)
{
    return loadFonts() ? drawIcon(size) : QImage();
}

bool WritePictures(const QString &outDir, QString *error)
{
    const auto failed = [error] {
        if (error) {
            *error = lastError();
        }
        return false;
    };
    if (!QDir().mkpath(outDir)) {
        fail(u"cannot create %1"_s.arg(outDir));
        return failed();
    }
    const std::optional<Fonts> &fonts = loadFonts();
    if (!fonts) {
        return failed();
    }
    const QImage &background = backgroundAt(*fonts, 1.0);
    if (!checkCalmAreas(background) || !savePicture(background, outDir, u"background.pic"_s)) {
        return failed();
    }

    // Lamps are drawn on the background under their places, so they blend in;
    // the grey lamp serves both places, which therefore must look alike.
    const QRect upper(kUpperLamp, QSize(kLampSize, kLampSize));
    const QRect lower(kLowerLamp, QSize(kLampSize, kLampSize));
    if (background.copy(upper) != background.copy(lower)) {
        fail(u"the two lamp places differ"_s);
        return failed();
    }
    const struct
    {
        QString name;
        QRect place;
    } pictures[] = {
        {u"lamp_grey"_s, upper},
        {u"lamp_red"_s, lower},
        {u"lamp_green"_s, upper},
        {u"hands_red"_s, kHandPadsRed},
        {u"hands_green"_s, kHandPadsGreen},
        {u"btn_reset"_s, buttonRect(0)},
        {u"btn_discard"_s, buttonRect(1)},
        {u"btn_pop"_s, buttonRect(2)},
        {u"btn_edit"_s, buttonRect(3)},
    };
    for (const auto &picture : pictures) {
        if (!savePicture(Picture(picture.name, picture.place, 1.0), outDir, picture.name + u".pic"_s)) {
            return failed();
        }
    }

    for (const int size : {16, 32, 48, 64, 128, 256}) {
        if (!saveIcon(drawIcon(size), outDir, u"icon_%1.png"_s.arg(size))) {
            return failed();
        }
    }
    // The window's own icon, shown by the program without an image reader,
    // at the sizes that title bars, task bars and window switchers ask for
    // on ordinary and high-density screens.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        if (!savePicture(drawIcon(size), outDir, u"window_icon_%1.pic"_s.arg(size))) {
            return failed();
        }
    }
    return true;
}

} // namespace artwork
