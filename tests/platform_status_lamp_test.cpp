// SPDX-License-Identifier: GPL-3.0-or-later
// The status lamp: it takes the width of its text and keeps its left edge; a
// shorter text repaints the old place a little beyond, so that the soft edge
// of the longer plate leaves no sliver at a fractional scale; its lamp shows
// lit in its colour and unlit as a ring, drawn at the screen's scale.
#include "control_fixtures.h"

#include <QFontMetrics>
#include <QPainter>

class PlatformStatusLampTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesTheWidthOfItsText();
    void shorterTextRepaintsTheOldPlaceBeyond();
    void lampLitAndUnlit_data();
    void lampLitAndUnlit();
};

namespace {

TStatusLamp *addLamp(TForm *form, const QString &caption)
{
    auto *lamp = new TStatusLamp(form);
    lamp->SetBounds(40, 20, 0, 20);
    lamp->Font()->Assign(TestFace, 12, fsBold, clWhite);
    lamp->SetCaption(caption);
    return lamp;
}

} // namespace

void PlatformStatusLampTest::takesTheWidthOfItsText()
{
    TForm form;
    TStatusLamp *lamp = addLamp(&form, u"short"_s);
    const QRect narrow = lamp->BoundsRect();
    lamp->SetCaption(u"a much longer text than that"_s);
    const QRect wide = lamp->BoundsRect();
    QCOMPARE(narrow.topLeft(), QPoint(40, 20));
    QCOMPARE(wide.topLeft(), QPoint(40, 20));
    QCOMPARE(wide.height(), 20);
    QFont font(TestFace);
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetrics metrics(font);
    QCOMPARE(wide.width() - narrow.width(),
             metrics.horizontalAdvance(u"a much longer text than that"_s) - metrics.horizontalAdvance(u"short"_s));
}

void PlatformStatusLampTest::shorterTextRepaintsTheOldPlaceBeyond()
{
    PaintCountingForm form;
    addPicture(&form, u"background"_s, {0, 0, 400, 80}, Qt::gray);
    TStatusLamp *lamp = addLamp(&form, u"Stackmat: no sound input"_s);
    form.FinishLayout();
    QVERIFY(form.showAndForgetFirstPaints());
    const QRect before = lamp->BoundsRect();

    lamp->SetCaption(u"heard"_s);
    QCoreApplication::processEvents();
    QVERIFY(lamp->BoundsRect().width() < before.width());
    QVERIFY((QRegion(before.adjusted(-1, -1, 1, 1)) - form.painted).isEmpty());
}

void PlatformStatusLampTest::lampLitAndUnlit_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("lit");
    for (const qreal ratio : {1.0, 1.25, 2.0}) {
        QTest::addRow("lit x%g", ratio) << ratio << true;
        QTest::addRow("unlit x%g", ratio) << ratio << false;
    }
}

void PlatformStatusLampTest::lampLitAndUnlit()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, lit);
    TForm form;
    form.resize(400, 80);
    TStatusLamp *lamp = addLamp(&form, u"Stackmat"_s);
    lamp->SetLampColor(0x3CC828);
    lamp->SetLit(lit);

    QImage image((QSizeF(form.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        lamp->Paint(painter);
    }
    const QColor centre = image.pixelColor((lamp->LampCentre() * ratio).toPoint());
    if (lit) {
        QVERIFY2(centre.green() > 150 && centre.green() > 2 * centre.red(), qPrintable(centre.name()));
    } else {
        // An empty ring: the plate shows through its middle.
        QCOMPARE(centre, QColor(38, 38, 38));
    }
    // Drawn for the scale: a plate with rounded ends over the device pixels
    // of its place, its corners left to what lies beneath.
    const QRect device =
        QRectF(QPointF(lamp->BoundsRect().topLeft()) * ratio, QSizeF(lamp->BoundsRect().size()) * ratio)
            .toAlignedRect();
    QCOMPARE(image.pixelColor(device.left() + 1, device.top() + 1), QColor(Qt::gray));
    QCOMPARE(image.pixelColor(device.right() - 1, device.bottom() - 1), QColor(Qt::gray));
    QCOMPARE(image.pixelColor(device.right() - int(3 * ratio), device.center().y()), QColor(38, 38, 38));
}

QTEST_MAIN(PlatformStatusLampTest)
#include "platform_status_lamp_test.moc"
