// SPDX-License-Identifier: GPL-3.0-or-later
// Labels: they fit their captions when their place is needed, and repaint
// only what changed, down to the changed digits of a large clock.
#include "control_fixtures.h"

#include <QFontMetrics>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

QFont testFont(int pixelHeight)
{
    QFont font(TestFace);
    font.setPixelSize(pixelHeight);
    return font;
}

// A picture that counts how often it was painted.
class CountingPicture : public TImage
{
public:
    using TImage::TImage;
    mutable int paints = 0;
    void Paint(QPainter &painter) const override
    {
        ++paints;
        TImage::Paint(painter);
    }
};

// Two fields of large digits as the clock shows them: on a grey background
// picture, each field a transparent placeholder "0" in its tens cell and an
// opaque right-justified value label in its units cell that grows over the
// placeholder; a separator between the fields is made after them.
struct DigitFields
{
    explicit DigitFields(TForm *form)
    {
        const QFont font = testFont(96);
        cell = QFontMetrics(font).horizontalAdvance(u'0');
        background = new CountingPicture(form);
        background->SetPicture(solidPicture({12 * cell, 150}, QColor(204, 204, 204)));
        const auto digits = [&](int at, const QString &caption, bool placeholder) {
            auto *label = new TLabel(form);
            label->SetBounds(10 + at * cell, 20, cell, 100);
            label->SetAlignment(taRightJustify);
            label->Font()->Assign(TestFace, 96, 0, clRed);
            if (placeholder) {
                label->SetTransparent(true);
            } else {
                label->SetColor(0xCCCCCC);
            }
            label->SetCaption(caption);
            return label;
        };
        digits(0, u"0"_s, true);
        first = digits(1, u"0"_s, false);
        digits(3, u"0"_s, true);
        second = digits(4, u"0"_s, false);
        auto *separator = digits(2, u":"_s, false);
        separator->SetAlignment(taLeftJustify);
        separator->SetTransparent(true);
    }

    int cell = 0;
    CountingPicture *background = nullptr;
    TLabel *first = nullptr;
    TLabel *second = nullptr;
};

// What the window shows, as drawn into its backing store by the paints so far.
QImage onScreen(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

using LabelChange = std::function<void(TLabel *)>;

} // namespace

Q_DECLARE_METATYPE(LabelChange)

class PlatformLabelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Labels.
    void labelFitsItsCaption_data();
    void labelFitsItsCaption();
    void labelPlacedByHandAfterPutOffFitStaysThere();
    void labelsAreFittedBeforeFirstPaint();
    void captionBuiltUpIsPaintedWholeInOnePaint();
    void largeDigitsRepaintOnlyWhatChanged_data();
    void largeDigitsRepaintOnlyWhatChanged();
    void emptyCaptionTakesOneBlank();
    void labelRepaintsOnlyOnChange_data();
    void labelRepaintsOnlyOnChange();
};

// ---- labels ----

void PlatformLabelsTest::labelFitsItsCaption_data()
{
    QTest::addColumn<TAlignment>("alignment");
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("height");
    // A form not yet shown fits its labels when their places are asked for;
    // a shown one at once.
    QTest::addColumn<bool>("shown");
    for (const bool shown : {false, true}) {
        const char *form = shown ? ", shown" : "";
        QTest::addRow("left, growing%s", form) << taLeftJustify << u"0"_s << u"00000"_s << 20 << shown;
        QTest::addRow("centred, growing%s", form) << taCenter << u"0"_s << u"00000"_s << 20 << shown;
        QTest::addRow("right, growing%s", form) << taRightJustify << u"0"_s << u"00000"_s << 20 << shown;
        QTest::addRow("right, shrinking%s", form) << taRightJustify << u"00000"_s << u"1"_s << 20 << shown;
        QTest::addRow("right, larger font%s", form) << taRightJustify << u"12"_s << u"12"_s << 40 << shown;
        QTest::addRow("left, larger font%s", form) << taLeftJustify << u"12"_s << u"12"_s << 40 << shown;
    }
}

void PlatformLabelsTest::labelFitsItsCaption()
{
    QFETCH(TAlignment, alignment);
    QFETCH(QString, firstCaption);
    QFETCH(QString, caption);
    QFETCH(int, height);
    QFETCH(bool, shown);

    TForm form;
    auto *label = new TLabel(&form);
    label->SetBounds(100, 10, 1, 1);
    if (shown) {
        form.resize(400, 100);
        form.show();
    }
    label->SetAlignment(alignment);
    label->Font()->Assign(TestFace, 20, 0, clBlack);
    label->SetCaption(firstCaption);
    const QRect first = label->BoundsRect();
    QCOMPARE(first.size(),
             QSize(QFontMetrics(testFont(20)).horizontalAdvance(firstCaption), QFontMetrics(testFont(20)).height()));

    label->SetCaption(caption);
    label->Font()->SetHeight(height);
    const QFontMetrics metrics(testFont(height));
    QCOMPARE(label->Width(), metrics.horizontalAdvance(caption));
    QCOMPARE(label->Height(), metrics.height());
    QCOMPARE(label->Top(), first.top());
    if (alignment == taRightJustify) {
        QCOMPARE(label->BoundsRect().right(), first.right());
    } else {
        QCOMPARE(label->Left(), first.left());
    }
}

void PlatformLabelsTest::labelPlacedByHandAfterPutOffFitStaysThere()
{
    TForm form;
    form.resize(400, 100);
    auto *label = new TLabel(&form);
    label->SetBounds(100, 10, 1, 1);
    label->Font()->Assign(TestFace, 20, 0, clBlack);
    label->SetCaption(u"00000"_s);
    label->SetBounds(5, 6, 7, 8);
    QCOMPARE(label->BoundsRect(), QRect(5, 6, 7, 8));
    form.show();
    QCOMPARE(label->BoundsRect(), QRect(5, 6, 7, 8));
    // The next caption fits it again, from where it was put.
    label->SetCaption(u"0"_s);
    QCOMPARE(label->BoundsRect(), QRect(QPoint(5, 6), QSize(QFontMetrics(testFont(20)).horizontalAdvance(u"0"_s),
                                                            QFontMetrics(testFont(20)).height())));
}

void PlatformLabelsTest::labelsAreFittedBeforeFirstPaint()
{
    TForm form;
    form.resize(400, 100);
    auto *label = new TLabel(&form);
    label->SetBounds(10, 10, 1, 1);
    label->Font()->Assign(TestFace, 20, 0, clBlack);
    label->SetColor(clYellow);
    label->SetCaption(u"00000"_s);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage shot = form.grab().toImage();
    const QSize fitted(QFontMetrics(testFont(20)).horizontalAdvance(u"00000"_s), QFontMetrics(testFont(20)).height());
    // The label's ground reaches its fitted right edge, not the 1 px it was given.
    QCOMPARE(shot.pixelColor(10 + fitted.width() - 1, 10 + fitted.height() / 2), QColor(Qt::yellow));
    QVERIFY(shot.pixelColor(10 + fitted.width() + 1, 10 + fitted.height() / 2) != QColor(Qt::yellow));
}

void PlatformLabelsTest::captionBuiltUpIsPaintedWholeInOnePaint()
{
    PaintCountingForm form;
    addPicture(&form, u"background"_s, {0, 0, 300, 100}, Qt::gray);
    TLabel *label = addLabel(&form, u"label"_s, {10, 10, 20, 30}, u"0"_s);
    label->SetAutoSize(true);
    form.FinishLayout();
    QVERIFY(form.showAndForgetFirstPaints());

    // As a scramble is written: the caption grows a piece at a time.
    QString caption;
    for (int i = 0; i < 8; ++i) {
        caption += u"0 "_s;
        label->SetCaption(caption);
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QFontMetrics metrics(testFont(20));
    const QRect grown(10, 10, metrics.horizontalAdvance(caption), metrics.height());
    QCOMPARE(form.paints, 1);
    QVERIFY((QRegion(grown) - form.painted).isEmpty());
    QCOMPARE(label->BoundsRect(), grown);
}

void PlatformLabelsTest::largeDigitsRepaintOnlyWhatChanged_data()
{
    // Two fields go from one pair of values to another in one refresh; the
    // window must then show what a window drawn afresh shows, having
    // repainted no more than `cells` (digit cells from the left, the first
    // field's tens cell being 0) and the background only if `background`.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QList<int>>("cells");
    QTest::addColumn<bool>("background");

    QTest::newRow("units digit") << QStringList{u"12"_s, u"23"_s} << QStringList{u"12"_s, u"24"_s} << QList<int>{4}
                                 << false;
    QTest::newRow("a narrow digit after a wide one")
        << QStringList{u"12"_s, u"28"_s} << QStringList{u"12"_s, u"21"_s} << QList<int>{4} << false;
    QTest::newRow("both digits") << QStringList{u"12"_s, u"29"_s} << QStringList{u"12"_s, u"30"_s} << QList<int>{3, 4}
                                 << false;
    QTest::newRow("both fields at once") << QStringList{u"12"_s, u"45"_s} << QStringList{u"13"_s, u"46"_s}
                                         << QList<int>{1, 4} << false;
    QTest::newRow("grows over the placeholder")
        << QStringList{u"12"_s, u"9"_s} << QStringList{u"12"_s, u"10"_s} << QList<int>{3, 4} << false;
    QTest::newRow("shrinks back to one digit")
        << QStringList{u"12"_s, u"99"_s} << QStringList{u"12"_s, u"0"_s} << QList<int>{3, 4} << true;
}

void PlatformLabelsTest::largeDigitsRepaintOnlyWhatChanged()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QList<int>, cells);
    QFETCH(bool, background);

    PaintCountingForm form;
    DigitFields fields(&form);
    fields.first->SetCaption(before.at(0));
    fields.second->SetCaption(before.at(1));
    form.FinishLayout();
    QVERIFY(form.showAndForgetFirstPaints());
    fields.background->paints = 0;

    fields.first->SetCaption(after.at(0));
    fields.second->SetCaption(after.at(1));
    QTRY_VERIFY(form.paints > 0);
    QCoreApplication::processEvents();

    PaintCountingForm fresh;
    DigitFields freshFields(&fresh);
    freshFields.first->SetCaption(after.at(0));
    freshFields.second->SetCaption(after.at(1));
    fresh.FinishLayout();
    QVERIFY(fresh.showAndForgetFirstPaints());
    fresh.move(form.pos());
    QCOMPARE(onScreen(&form), onScreen(&fresh));

    // Ink reaches a little past its cell: a margin of a few pixels.
    QRegion allowed;
    for (int cell : std::as_const(cells)) {
        allowed += QRect(10 + cell * fields.cell - 4, 0, fields.cell + 8, 150);
    }
    QVERIFY2((form.painted - allowed).isEmpty(),
             qPrintable(u"painted %1"_s.arg(QDebug::toString(form.painted.boundingRect()))));
    QCOMPARE(fields.background->paints > 0, background);
}

void PlatformLabelsTest::emptyCaptionTakesOneBlank()
{
    TForm form;
    auto *label = new TLabel(&form);
    label->SetBounds(128, 172, 1, 1);
    label->Font()->Assign(TestFace, 15, fsBold, clWindowText);
    label->SetCaption(u"R U F"_s);
    label->SetCaption(QString());
    QFont bold = testFont(15);
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    QCOMPARE(label->BoundsRect(), QRect(128, 172, metrics.horizontalAdvance(u' '), metrics.height()));
}

void PlatformLabelsTest::labelRepaintsOnlyOnChange_data()
{
    QTest::addColumn<LabelChange>("same");
    QTest::addColumn<LabelChange>("changed");
    // The label starts as: fixed 120 x 40 at 10, 10; "Abc" in the test face,
    // 20 px, regular, black; opaque green; left-justified; visible.
    QTest::newRow("caption") << LabelChange([](TLabel *l) { l->SetCaption(u"Abc"_s); })
                             << LabelChange([](TLabel *l) { l->SetCaption(u"Xyz"_s); });
    QTest::newRow("font face") << LabelChange([](TLabel *l) { l->Font()->SetName(TestFace); })
                               << LabelChange([](TLabel *l) { l->Font()->SetName(u"DejaVu Serif"_s); });
    QTest::newRow("font height") << LabelChange([](TLabel *l) { l->Font()->SetHeight(20); })
                                 << LabelChange([](TLabel *l) { l->Font()->SetHeight(24); });
    QTest::newRow("font style") << LabelChange([](TLabel *l) { l->Font()->SetStyle(0); })
                                << LabelChange([](TLabel *l) { l->Font()->SetStyle(fsBold); });
    QTest::newRow("font colour") << LabelChange([](TLabel *l) { l->Font()->SetColor(clBlack); })
                                 << LabelChange([](TLabel *l) { l->Font()->SetColor(clRed); });
    QTest::newRow("whole font") << LabelChange([](TLabel *l) { l->Font()->Assign(TestFace, 20, 0, clBlack); })
                                << LabelChange([](TLabel *l) { l->Font()->Assign(TestFace, 20, 0, clLime); });
    QTest::newRow("colour") << LabelChange([](TLabel *l) { l->SetColor(clGreen); })
                            << LabelChange([](TLabel *l) { l->SetColor(clYellow); });
    QTest::newRow("transparency") << LabelChange([](TLabel *l) { l->SetTransparent(false); })
                                  << LabelChange([](TLabel *l) { l->SetTransparent(true); });
    QTest::newRow("alignment") << LabelChange([](TLabel *l) { l->SetAlignment(taLeftJustify); })
                               << LabelChange([](TLabel *l) { l->SetAlignment(taRightJustify); });
    QTest::newRow("auto-size") << LabelChange([](TLabel *l) { l->SetAutoSize(false); })
                               << LabelChange([](TLabel *l) { l->SetAutoSize(true); });
    QTest::newRow("visibility") << LabelChange([](TLabel *l) { l->SetVisible(true); })
                                << LabelChange([](TLabel *l) { l->SetVisible(false); });
    QTest::newRow("bounds") << LabelChange([](TLabel *l) { l->SetBounds(10, 10, 120, 40); })
                            << LabelChange([](TLabel *l) { l->SetBounds(14, 10, 120, 40); });
}

void PlatformLabelsTest::labelRepaintsOnlyOnChange()
{
    QFETCH(LabelChange, same);
    QFETCH(LabelChange, changed);

    PaintCountingForm form;
    addPicture(&form, u"background"_s, {0, 0, 200, 100}, Qt::gray);
    TLabel *label = addLabel(&form, u"label"_s, {10, 10, 120, 40}, u"Abc"_s);
    label->SetColor(clGreen);
    form.FinishLayout();
    QVERIFY(form.showAndForgetFirstPaints());

    same(label);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY2(!form.painted.intersects(QRect(0, 0, 200, 100)), qPrintable(u"repainted %1 times"_s.arg(form.paints)));

    // The same label does repaint when the value changes, so the silence
    // above is the label's doing.
    const QRect before = label->BoundsRect();
    changed(label);
    QTRY_VERIFY(form.painted.intersects(before));
}

QTEST_MAIN(PlatformLabelsTest)
#include "platform_labels_test.moc"
