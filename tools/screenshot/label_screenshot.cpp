// SPDX-License-Identifier: GPL-3.0-or-later
// kx_label_screenshot IN.png OUT.png: writes the README's picture of the
// window with its parts named. The screenshot (take_screenshot.py) stays as
// it is, in the middle; each name sits in a band above or below it, with a
// thin line to the part it names. The places are window pixels, so the
// labels follow the window's fixed layout and nothing else.
//
// Run it on the offscreen platform after a new screenshot:
//   cmake --build build --target kx_label_screenshot
//   QT_QPA_PLATFORM=offscreen build/bin/kx_label_screenshot docs/screenshot.png docs/window-parts.png

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Height of the bands for the names, above and below the screenshot.
constexpr int kBand = 58;
constexpr int kSide = 12;

struct PartLabel
{
    QString text;
    QPoint target; // window pixels: the part named
    int x;         // centre of the name, window pixels
    int row;       // 0 and 1 above the window (0 nearest), 2 and 3 below (2 nearest)
};

// clang-format off
const PartLabel kLabels[] = {
    {u"list of this session's times"_s, {110, 150}, 88, 1},
    {u"session best"_s, {205, 128}, 205, 0},
    {u"clock: minutes, seconds, hundredths"_s, {350, 68}, 350, 1},
    {u"personal best (this run)"_s, {578, 128}, 578, 0},
    {u"lamps"_s, {744, 100}, 744, 1},
    {u"cubes solved"_s, {135, 267}, 70, 2},
    {u"\"Averages:\" box, always empty"_s, {165, 224}, 175, 3},
    {u"hand pads"_s, {300, 258}, 300, 2},
    {u"scramble for the next solve"_s, {460, 181}, 440, 3},
    {u"\"Average:\" fields, always empty"_s, {590, 219}, 610, 2},
    {u"Reset, Discard, Pop, Edit"_s, {730, 175}, 700, 3},
};
// clang-format on

int rowY(int row, int windowHeight)
{
    constexpr int kRowGap = 26;
    switch (row) {
    case 0:
        return kBand - 20;
    case 1:
        return kBand - 20 - kRowGap;
    case 2:
        return kBand + windowHeight + 20;
    default:
        return kBand + windowHeight + 20 + kRowGap;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN.png OUT.png\n", argv[0]);
        return 2;
    }
    const QImage window(QString::fromLocal8Bit(argv[1]));
    if (window.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }

    QImage out(window.width() + 2 * kSide, window.height() + 2 * kBand, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(kSide, kBand, window);

    const int fontId = QFontDatabase::addApplicationFont(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s);
    QFont font(fontId >= 0 ? QFontDatabase::applicationFontFamilies(fontId).value(0) : u"Sans"_s);
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QColor ink(20, 20, 20);
    const QColor accent(0, 90, 200);

    for (const PartLabel &label : kLabels) {
        const QPoint target = label.target + QPoint(kSide, kBand);
        const int textWidth = metrics.horizontalAdvance(label.text);
        const int y = rowY(label.row, window.height());
        const bool above = label.row < 2;
        const QRect box(kSide + label.x - textWidth / 2 - 4, y - metrics.ascent() - 2, textWidth + 8,
                        metrics.height() + 4);
        const QPoint anchor(kSide + label.x, above ? box.bottom() : box.top());

        // The line in white under the blue, so that it shows on dark and light alike.
        painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(anchor, target);
        painter.setPen(QPen(accent, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(anchor, target);
        painter.setBrush(accent);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawEllipse(QPointF(target), 4, 4);

        painter.setBrush(QColor(235, 242, 252));
        painter.setPen(QPen(accent, 1));
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(ink);
        painter.drawText(box, Qt::AlignCenter, label.text);
    }
    painter.end();

    if (!out.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    std::printf("wrote %s\n", argv[2]);
    return 0;
}
