// SPDX-License-Identifier: GPL-3.0-or-later
// The cue that shows what the competition timer's sound input hears: no
// timer heard yet, timer heard, input gone, in words, in the lamp and in
// what a screen reader finds; no box to close when the input goes. Without
// the option the window has no cue at all and paints as ever; with it the
// cue paints its own place alone, on bare background, at every scale.
#include "form_fixture.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Runs what the listener tells, one letter a step: s the timer's signal
// came, q it went quiet, l the input lost, f the input found again.
void tell(TForm1 &w, const QString &steps)
{
    for (const QChar step : steps) {
        if (step == u's') {
            w.StackmatSignal(true);
        } else if (step == u'q') {
            w.StackmatSignal(false);
        } else if (step == u'l') {
            w.StackmatInputLost(u"The sound input \u201cUSB Mic\u201d is gone."_s);
        } else if (step == u'f') {
            w.StackmatInputFound(u"USB Mic"_s);
        }
    }
}

// The window painted as the screen shows it, at a device pixel ratio.
QImage painted(TForm1 &w, qreal ratio)
{
    QImage image((QSizeF(w.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    w.render(&image);
    return image;
}

} // namespace

class StackmatCueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsWhatIsHeard_data();
    void showsWhatIsHeard();
    void windowWithoutTheOptionHasNoCue();
    void cuePaintsItsOwnPlaceAlone_data();
    void cuePaintsItsOwnPlaceAlone();
};

void StackmatCueTest::showsWhatIsHeard_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("lit");
    QTest::addColumn<QColor>("lamp");

    const QString waiting = u"Stackmat: waiting for the timer"_s;
    const QString heard = u"Stackmat: timer heard"_s;
    const QString gone = u"Stackmat: no sound input \u2014 plug one in"_s;
    const QColor green(40, 200, 60);
    const QColor red(232, 48, 48);
    QTest::newRow("listening, no timer yet") << QString() << waiting << false << QColor();
    QTest::newRow("the input found, no timer yet") << u"f"_s << waiting << false << QColor();
    QTest::newRow("timer heard") << u"s"_s << heard << true << green;
    QTest::newRow("timer switched off") << u"sq"_s << waiting << false << QColor();
    QTest::newRow("timer on again") << u"sqs"_s << heard << true << green;
    QTest::newRow("input gone") << u"l"_s << gone << true << red;
    QTest::newRow("input gone while the timer was heard") << u"sql"_s << gone << true << red;
    QTest::newRow("gone stays gone when nothing is heard") << u"lq"_s << gone << true << red;
    QTest::newRow("input back: waiting again") << u"lf"_s << waiting << false << QColor();
    QTest::newRow("input back, timer heard") << u"lfs"_s << heard << true << green;
}

void StackmatCueTest::showsWhatIsHeard()
{
    QFETCH(QString, steps);
    QFETCH(QString, caption);
    QFETCH(bool, lit);
    QFETCH(QColor, lamp);

    FormFixture fixture;
    fixture.start();
    TForm1 &w = fixture.window();
    w.ShowStackmatCue();
    tell(w, steps);

    QCOMPARE(w.StackmatCue->Caption(), caption);
    QCOMPARE(w.StackmatCue->Lit(), lit);
    if (lit) {
        QCOMPARE(ToQColor(w.StackmatCue->LampColor()), lamp);
        // The lamp as painted, at its centre.
        const QPointF centre = w.StackmatCue->LampCentre();
        const QColor shown = painted(w, 1.0).pixelColor(centre.toPoint());
        QVERIFY2(lamp.green() > lamp.red() ? shown.green() > 2 * shown.red() : shown.red() > 2 * shown.green(),
                 qPrintable(shown.name()));
    }
    // A screen reader finds the same words as its last part.
    QCOMPARE(w.AccessibleParts().back().name(), caption);
    QCOMPARE(w.AccessibleParts().back().bounds(), w.StackmatCue->BoundsRect());
    // No box waits to be closed, in any state.
    QCOMPARE(fixture.boxes.size(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(fixture.boxes.size(), 0);
}

// Without --stackmat the window has no cue control and no part for it; the
// timer's own handlers leave it so.
void StackmatCueTest::windowWithoutTheOptionHasNoCue()
{
    FormFixture plain;
    plain.start();
    TForm1 &w = plain.window();
    const auto graphics = w.GraphicControls().size();
    const auto parts = w.AccessibleParts().size();
    QCOMPARE(w.findChild<TStatusLamp *>(), nullptr);
    QCOMPARE(w.StackmatCue, nullptr);
    const QImage before = painted(w, 1.0);

    tell(w, u"sqlf"_s);
    QCOMPARE(w.findChild<TStatusLamp *>(), nullptr);
    QCOMPARE(w.GraphicControls().size(), graphics);
    QCOMPARE(w.AccessibleParts().size(), parts);
    QVERIFY(painted(w, 1.0) == before);
}

void StackmatCueTest::cuePaintsItsOwnPlaceAlone_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("steps");
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (const auto &[state, steps] :
             {std::pair{"waiting", u""_s}, std::pair{"heard", u"s"_s}, std::pair{"gone", u"l"_s}}) {
            QTest::addRow("%s x%g", state, ratio) << ratio << steps;
        }
    }
}

// The window with the cue is the window without it, but for the cue's own
// place; that place lies on bare background, inside the window, clear of
// every other control; and the cue is drawn for the scale: at 2x its plate
// and lamp have edges of their own, not 1x pixels doubled.
void StackmatCueTest::cuePaintsItsOwnPlaceAlone()
{
    QFETCH(qreal, ratio);
    QFETCH(QString, steps);

    FormFixture plain;
    plain.start();
    FormFixture listening;
    listening.start();
    // The same scramble in both windows.
    listening.window().LB_ZUEGE->SetCaption(plain.window().LB_ZUEGE->Caption());
    TForm1 &w = listening.window();
    w.ShowStackmatCue();
    tell(w, steps);

    const QRect cue = w.StackmatCue->BoundsRect();
    QVERIFY(QRect(QPoint(), w.size()).contains(cue));
    for (const TGraphicControl *control : w.GraphicControls()) {
        if (control != w.StackmatCue && control != w.Image2 && control->Visible()) {
            QVERIFY2(!control->BoundsRect().intersects(cue), qPrintable(control->objectName()));
        }
    }
    for (const QWidget *child : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(!child->geometry().intersects(cue), qPrintable(child->objectName()));
    }

    const QImage without = painted(plain.window(), ratio);
    const QImage with = painted(w, ratio);
    const QRect device = QRectF(QPointF(cue.topLeft()) * ratio, QSizeF(cue.size()) * ratio).toAlignedRect();
    int changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) {
                QVERIFY2(device.contains(x, y), qPrintable(u"device pixel %1,%2 changed"_s.arg(x).arg(y)));
                ++changed;
            }
        }
    }
    QVERIFY(changed > device.width() * device.height() / 2);
    // Beneath the cue, the background was one plain grey.
    QImage beneath = without.copy(device);
    for (int y = 0; y < beneath.height(); ++y) {
        for (int x = 0; x < beneath.width(); ++x) {
            QCOMPARE(QColor(beneath.pixel(x, y)), QColor(204, 204, 204));
        }
    }

    // Its words stand out from the plate: the plate's colour (the one that
    // covers most of the cue) against the lightest ink, 7:1 at the least.
    QHash<QRgb, int> counts;
    QColor lightest = Qt::black;
    for (int y = device.top(); y <= device.bottom(); ++y) {
        for (int x = device.left(); x <= device.right(); ++x) {
            ++counts[with.pixel(x, y)];
            if (qGray(with.pixel(x, y)) > qGray(lightest.rgb())) {
                lightest = QColor(with.pixel(x, y));
            }
        }
    }
    const QRgb plate = std::max_element(counts.cbegin(), counts.cend()).key();
    const double contrast = ContrastRatio(QColor(plate), lightest);
    QVERIFY2(contrast >= 7.0, qPrintable(u"%1 on %2: %3:1"_s.arg(lightest.name(), QColor(plate).name()).arg(contrast)));
    // At a scale of 2 the plate's outline has soft in-between pixels along
    // its rounded ends on device pixels of their own: it was drawn at that
    // scale, so rows of the image differ within each pair of device rows.
    if (ratio == 2.0) {
        const QImage drawn = with.copy(device);
        int oddRowsDiffering = 0;
        for (int y = 0; y + 1 < drawn.height(); y += 2) {
            for (int x = 0; x < drawn.width(); ++x) {
                oddRowsDiffering += drawn.pixel(x, y) != drawn.pixel(x, y + 1);
            }
        }
        QVERIFY2(oddRowsDiffering > drawn.width(), qPrintable(QString::number(oddRowsDiffering)));
    }
}

QTEST_MAIN(StackmatCueTest)
#include "stackmat_cue_test.moc"
