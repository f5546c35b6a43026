// SPDX-License-Identifier: GPL-3.0-or-later
// Screens of any scale and place: the window's pictures and the clock's
// glyph images are drawn for the device pixel ratio and land pixel for pixel
// on the device pixels of their place; at 1x they are the embedded pictures
// and the glyphs as drawText draws them; a running clock repaints every
// device pixel that changes; the window centres on a monitor wherever it is.
#include "control_fixtures.h"
#include "platform/controls/large_glyphs.h"
#include "platform/controls/picture_file.h"
#include "tools/artwork/artwork_drawing.h"

#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

const QList<qreal> Ratios = {1.0, 1.25, 1.5, 1.75, 2.0, 3.0};

struct Place
{
    const char *name;
    QRect place;
};

// Every picture at a place where the window shows it.
const Place Pictures[] = {
    {"background", QRect(0, 0, 782, 289)},     {"lamp_grey", QRect(752, 80, 17, 17)},
    {"lamp_grey", QRect(738, 104, 17, 17)},    {"lamp_red", QRect(738, 104, 17, 17)},
    {"lamp_green", QRect(752, 80, 17, 17)},    {"hands_red", QRect(251, 197, 215, 90)},
    {"hands_green", QRect(251, 197, 215, 92)}, {"btn_reset", QRect(731, 127, 47, 19)},
    {"btn_discard", QRect(731, 146, 47, 19)},  {"btn_pop", QRect(731, 165, 47, 19)},
    {"btn_edit", QRect(731, 184, 47, 19)},
};

int difference(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Of the pixels on edges in `drawn` (at `ratio`), the share that equal the 1x
// picture's pixel under them: near 1 for a 1x picture blown up.
double blownUpShare(const QImage &drawn, const QImage &oneX, qreal ratio)
{
    int edges = 0;
    int same = 0;
    for (int y = 0; y + 1 < drawn.height(); ++y) {
        for (int x = 0; x + 1 < drawn.width(); ++x) {
            const QRgb p = drawn.pixel(x, y);
            if (std::max(difference(p, drawn.pixel(x + 1, y)), difference(p, drawn.pixel(x, y + 1))) < 60) {
                continue;
            }
            ++edges;
            const int ox = std::min(int(x / ratio), oneX.width() - 1);
            const int oy = std::min(int(y / ratio), oneX.height() - 1);
            same += p == oneX.pixel(ox, oy);
        }
    }
    return edges ? double(same) / edges : 1.0;
}

// The mean difference per pixel between the 1x picture and the drawing,
// both brought down to half the 1x size, which smooths out the edges of
// thin strokes: small where the same thing is drawn in the same place.
double meanDifference(const QImage &drawn, const QImage &oneX)
{
    const QSize half = oneX.size() / 2;
    const auto down = [half](const QImage &image) {
        return image.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage a = down(drawn);
    const QImage b = down(oneX);
    qint64 sum = 0;
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            sum += difference(a.pixel(x, y), b.pixel(x, y));
        }
    }
    return double(sum) / (half.width() * half.height());
}

// The largest difference in any channel between two images of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

QFont clockFont()
{
    QFont font(TestFace);
    font.setPixelSize(96);
    return font;
}

} // namespace

class ScreensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictureForRatio_data();
    void pictureForRatio();
    void imageLandsOnItsDevicePixels_data();
    void imageLandsOnItsDevicePixels();
    void neighboursAbut_data();
    void neighboursAbut();
    void glyphForRatio_data();
    void glyphForRatio();
    void changedDigitsAreRepainted_data();
    void changedDigitsAreRepainted();
    void centredOnMonitor_data();
    void centredOnMonitor();
};

void ScreensTest::pictureForRatio_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<qreal>("ratio");
    for (const Place &picture : Pictures) {
        for (const qreal ratio : Ratios) {
            QTest::addRow("%s@%d,%d x%g", picture.name, picture.place.x(), picture.place.y(), ratio)
                << QString::fromLatin1(picture.name) << picture.place << ratio;
        }
    }
}

void ScreensTest::pictureForRatio()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(qreal, ratio);
    const QImage embedded = ReadPicture(u":/artwork/"_s + name + u".pic"_s).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!embedded.isNull());
    QCOMPARE(embedded.size(), place.size());

    const QImage drawn = artwork::Picture(name, place, ratio);
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn.devicePixelRatio(), ratio);
    QCOMPARE(drawn.size(), picture_file::DeviceRect(place, ratio).size());
    const QImage pixels = drawn.convertToFormat(QImage::Format_RGB32);
    if (ratio == 1.0) {
        QVERIFY(pixels == embedded);
        return;
    }
    // Drawn at the scale, not blown up, and the same picture in the same place.
    const double share = blownUpShare(pixels, embedded, ratio);
    QVERIFY2(share < 0.8, qPrintable(u"%1 of the edge pixels as at 1x"_s.arg(share)));
    // In the small pictures (a lamp, a button's italic word) the sharp
    // strokes, drawn anew at the scale and on whole device pixels, move by a
    // fraction of a pixel; the large ones barely change.
    const double tolerance = place.width() < 64 ? 32.0 : 12.0;
    const double mean = meanDifference(pixels, embedded);
    QVERIFY2(mean < tolerance, qPrintable(u"differs from the 1x picture by %1 per pixel"_s.arg(mean)));
}

void ScreensTest::imageLandsOnItsDevicePixels_data()
{
    QTest::addColumn<qreal>("ratio");
    for (const qreal ratio : Ratios) {
        QTest::addRow("x%g", ratio) << ratio;
    }
}

// A picture at an odd place is copied onto exactly the device pixels of its
// place, neither resampled nor shifted, and nothing around them.
void ScreensTest::imageLandsOnItsDevicePixels()
{
    QFETCH(qreal, ratio);
    TForm form;
    const QRect place(37, 21, 17, 13);
    const QRect device = picture_file::DeviceRect(place, ratio);
    QImage pattern(device.size(), QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y) {
        for (int x = 0; x < pattern.width(); ++x) {
            pattern.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 13) % 256, 1 + (y * 29) % 255));
        }
    }
    pattern.setDevicePixelRatio(ratio);
    auto *image = new TImage(&form);
    image->SetBounds(place.x(), place.y(), 0, 0);
    int drawn = 0;
    image->SetPicture(solidPicture(place.size(), Qt::white), [&](const QRect &at, qreal r) {
        ++drawn;
        return at == place && r == ratio ? pattern : QImage();
    });

    QImage target(picture_file::DeviceRect(QRect(0, 0, 80, 50), ratio).size(), QImage::Format_RGB32);
    target.setDevicePixelRatio(ratio);
    target.fill(Qt::black);
    for (int paint = 0; paint < 2; ++paint) {
        QPainter painter(&target);
        image->Paint(painter);
    }
    QCOMPARE(drawn, ratio == 1.0 ? 0 : 1);
    const QImage expected = ratio == 1.0 ? solidPicture(place.size(), Qt::white) : pattern;
    QVERIFY(target.copy(device) == expected.convertToFormat(QImage::Format_RGB32));
    const QRect around = device.adjusted(-1, -1, 1, 1);
    for (int x = around.left(); x <= around.right(); ++x) {
        QCOMPARE(target.pixel(x, around.top()), qRgb(0, 0, 0));
        QCOMPARE(target.pixel(x, around.bottom()), qRgb(0, 0, 0));
    }
    for (int y = around.top(); y <= around.bottom(); ++y) {
        QCOMPARE(target.pixel(around.left(), y), qRgb(0, 0, 0));
        QCOMPARE(target.pixel(around.right(), y), qRgb(0, 0, 0));
    }
}

void ScreensTest::neighboursAbut_data()
{
    QTest::addColumn<qreal>("ratio");
    for (const qreal ratio : Ratios) {
        QTest::addRow("x%g", ratio) << ratio;
    }
}

// The picture buttons at the right edge lie one under the other. Drawn for a
// scale such as 1.25x, where their edges fall inside device pixels, each
// starts on the device row where the one above ends: no row of what lies
// beneath shows between them, and none is drawn twice.
void ScreensTest::neighboursAbut()
{
    QFETCH(qreal, ratio);
    const std::pair<const char *, QRect> column[] = {{"btn_reset", QRect(731, 127, 47, 19)},
                                                     {"btn_discard", QRect(731, 146, 47, 19)},
                                                     {"btn_pop", QRect(731, 165, 47, 19)},
                                                     {"btn_edit", QRect(731, 184, 47, 19)}};
    for (std::size_t i = 0; i + 1 < std::size(column); ++i) {
        const QRect above = picture_file::DeviceRect(column[i].second, ratio);
        const QRect below = picture_file::DeviceRect(column[i + 1].second, ratio);
        QCOMPARE(above.bottom() + 1, below.top());
        QCOMPARE(above.left(), below.left());
        QCOMPARE(above.right(), below.right());
    }

    TForm form;
    QRect united;
    for (const auto &[name, place] : column) {
        auto *image = new TImage(&form);
        image->SetBounds(place.x(), place.y(), 0, 0);
        const QString picture = QString::fromLatin1(name);
        image->SetPicture(ReadPicture(u":/artwork/"_s + picture + u".pic"_s),
                          [picture](const QRect &at, qreal r) { return artwork::Picture(picture, at, r); });
        united |= picture_file::DeviceRect(place, ratio);
    }
    QImage target(picture_file::DeviceRect(QRect(0, 0, 782, 289), ratio).size(), QImage::Format_RGB32);
    target.setDevicePixelRatio(ratio);
    const QRgb beneath = qRgb(255, 0, 255);
    target.fill(beneath);
    {
        QPainter painter(&target);
        for (TGraphicControl *control : form.GraphicControls()) {
            control->Paint(painter);
        }
    }
    for (int y = united.top(); y <= united.bottom(); ++y) {
        for (int x = united.left(); x <= united.right(); ++x) {
            QVERIFY2(target.pixel(x, y) != beneath, qPrintable(u"device pixel %1,%2 is not covered"_s.arg(x).arg(y)));
        }
    }
}

void ScreensTest::glyphForRatio_data()
{
    imageLandsOnItsDevicePixels_data();
}

// The glyph image is drawn at the ratio; where the ratio is whole, the
// digits are what drawText draws there, at 1x as before.
void ScreensTest::glyphForRatio()
{
    QFETCH(qreal, ratio);
    const QFont font = clockFont();
    const QColor red(255, 0, 0);
    const QString text = u"08:5"_s;
    const QFontMetrics metrics(font);
    const QSize logical(LargeText::Width(font, text) + 8, metrics.height() + 8);
    const QSize pixels(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio));

    QImage ours(pixels, QImage::Format_ARGB32_Premultiplied);
    ours.setDevicePixelRatio(ratio);
    ours.fill(Qt::white);
    {
        QPainter painter(&ours);
        LargeText::Draw(painter, QPoint(4, 4), font, red, text);
    }
    QImage qts = ours;
    qts.fill(Qt::white);
    {
        QPainter painter(&qts);
        painter.setFont(font);
        painter.setPen(red);
        // Each character in its cell, as the clock lays them out.
        qreal x = 4;
        for (const QChar character : text) {
            painter.drawText(QPointF(x, 4 + metrics.ascent()), QString(character));
            x += metrics.horizontalAdvance(character);
        }
    }
    const QImage glyph = LargeText::GlyphImage(font, red, u'8', ratio);
    QCOMPARE(glyph.devicePixelRatio(), ratio);
    const QImage oneX = LargeText::GlyphImage(font, red, u'8', 1.0);
    QCOMPARE(glyph.size(), QSize(qCeil(oneX.width() * ratio), qCeil(oneX.height() * ratio)));

    if (ratio == std::floor(ratio)) {
        // Copied from an image, the edges' blend may differ by a shade.
        const int largest = largestDifference(ours, qts);
        QVERIFY2(largest <= 2, qPrintable(u"differs from drawText by %1"_s.arg(largest)));
    } else {
        // On whole device pixels the digits move by less than one.
        QImage oneXText(logical, QImage::Format_ARGB32_Premultiplied);
        oneXText.fill(Qt::white);
        QPainter painter(&oneXText);
        LargeText::Draw(painter, QPoint(4, 4), font, red, text);
        painter.end();
        const double share = blownUpShare(ours.convertToFormat(QImage::Format_RGB32),
                                          oneXText.convertToFormat(QImage::Format_RGB32), ratio);
        QVERIFY2(share < 0.8, qPrintable(u"%1 of the edge pixels as at 1x"_s.arg(share)));
        const double mean = meanDifference(
            ours.convertToFormat(QImage::Format_RGB32),
            qts.scaled(logical, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32));
        QVERIFY2(mean < 12.0, qPrintable(u"differs from drawText by %1 per pixel"_s.arg(mean)));
    }
}

void ScreensTest::changedDigitsAreRepainted_data()
{
    imageLandsOnItsDevicePixels_data();
}

// Every device pixel that differs between two readings of a running clock
// lies in the part that the label marks for painting.
void ScreensTest::changedDigitsAreRepainted()
{
    QFETCH(qreal, ratio);
    const QFont font = clockFont();
    const QColor red(255, 0, 0);
    const QPoint origin(13, 7);
    const QSize logical(LargeText::Width(font, u"00:00:00"_s) + 30, QFontMetrics(font).height() + 14);
    const auto draw = [&](const QString &text) {
        QImage image(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        LargeText::Draw(painter, origin, font, red, text);
        return image;
    };
    for (const auto &[before, after] :
         {std::pair{u"00:01:19"_s, u"00:01:20"_s}, std::pair{u"00:59:99"_s, u"01:00:00"_s},
          std::pair{u"11:11:11"_s, u"11:11:17"_s}}) {
        const auto ink = LargeText::ChangedInk(font, red, origin, before, after);
        if (!ink) {
            continue; // the label repaints itself whole
        }
        // The painted part: the marked rectangle out to whole device pixels.
        const QRectF scaled(QPointF(ink->topLeft()) * ratio, QSizeF(ink->size()) * ratio);
        const QRect painted(QPoint(int(std::floor(scaled.left())), int(std::floor(scaled.top()))),
                            QPoint(int(std::ceil(scaled.right())) - 1, int(std::ceil(scaled.bottom())) - 1));
        const QImage a = draw(before);
        const QImage b = draw(after);
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y) && !painted.contains(x, y)) {
                    QFAIL(qPrintable(u"%1 -> %2: pixel %3,%4 changes outside %5,%6 %7x%8"_s.arg(before, after)
                                         .arg(x)
                                         .arg(y)
                                         .arg(painted.x())
                                         .arg(painted.y())
                                         .arg(painted.width())
                                         .arg(painted.height())));
                }
            }
        }
    }
}

void ScreensTest::centredOnMonitor_data()
{
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QPoint>("expected");
    const QSize window(782, 289);
    Q_UNUSED(window);
    QTest::newRow("at the origin") << QRect(0, 0, 1920, 1080) << QPoint(569, 395);
    QTest::newRow("right of another") << QRect(1920, 0, 1920, 1200) << QPoint(1920 + 569, 455);
    QTest::newRow("below and left") << QRect(-1280, 1080, 1280, 1024) << QPoint(-1280 + 249, 1080 + 367);
    QTest::newRow("at 2x, right") << QRect(1920, 0, 960, 600) << QPoint(1920 + 89, 155);
    QTest::newRow("smaller than the window") << QRect(100, 50, 640, 240) << QPoint(100, 50);
}

void ScreensTest::centredOnMonitor()
{
    QFETCH(QRect, monitor);
    QFETCH(QPoint, expected);
    QCOMPARE(CentredOn(monitor, QSize(782, 289)), expected);
}

QTEST_MAIN(ScreensTest)
#include "screens_test.moc"
