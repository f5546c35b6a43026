// SPDX-License-Identifier: GPL-3.0-or-later
// Dark and high-contrast desktop colours: a combo box and a button keep
// their own black text, and the face behind it (the drop-down button with
// its arrow among them) stays readable, measured on the drawn control; a
// light desktop's face is left as it is.
#include "control_fixtures.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <cmath>

namespace {

// The desktop's colours of a few themes: window, its text, base, text, button
// face and button text, highlight.
QPalette themePalette(QColor window, QColor windowText, QColor base, QColor text, QColor button, QColor buttonText)
{
    QPalette palette(button, window);
    palette.setColor(QPalette::WindowText, windowText);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, buttonText);
    return palette;
}

// The colour that covers most of an image, and the one farthest from it in
// contrast: a face and what is drawn on it.
std::pair<QColor, QColor> faceAndInk(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    QRgb face = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            face = it.key();
        }
    }
    QColor ink = QColor::fromRgb(face);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (ContrastRatio(QColor::fromRgb(it.key()), QColor::fromRgb(face)) >
            ContrastRatio(ink, QColor::fromRgb(face))) {
            ink = QColor::fromRgb(it.key());
        }
    }
    return {QColor::fromRgb(face), ink};
}

} // namespace

class DesktopColoursTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }
    void faceStaysReadable_data();
    void faceStaysReadable();
    void faceJudgedAtTheThreshold_data();
    void faceJudgedAtTheThreshold();
};

void DesktopColoursTest::faceStaysReadable_data()
{
    QTest::addColumn<QPalette>("before");  // the desktop's colours as the window opens
    QTest::addColumn<QPalette>("palette"); // and as they are judged
    QTest::addColumn<bool>("faceKept");
    const QPalette light = QApplication::style()->standardPalette();
    const QPalette breezeDark = themePalette(QColor(32, 35, 38), QColor(252, 252, 252), QColor(20, 22, 24),
                                             QColor(252, 252, 252), QColor(70, 75, 80), QColor(252, 252, 252));
    const QPalette adwaitaDark = themePalette(QColor(53, 53, 53), QColor(238, 238, 236), QColor(45, 45, 45),
                                              QColor(238, 238, 236), QColor(60, 60, 60), QColor(238, 238, 236));
    const QPalette highContrast = themePalette(Qt::black, Qt::white, Qt::black, Qt::white, Qt::black, Qt::yellow);
    QTest::newRow("light") << light << light << true;
    QTest::newRow("Breeze Dark") << breezeDark << breezeDark << false;
    QTest::newRow("Adwaita dark") << adwaitaDark << adwaitaDark << false;
    QTest::newRow("high contrast") << highContrast << highContrast << false;
    // A theme switched while the program runs.
    QTest::newRow("light, then Breeze Dark") << light << breezeDark << false;
    QTest::newRow("light, then high contrast") << light << highContrast << false;
    QTest::newRow("Adwaita dark, then light") << adwaitaDark << light << true;
}

void DesktopColoursTest::faceStaysReadable()
{
    QFETCH(QPalette, before);
    QFETCH(QPalette, palette);
    QFETCH(bool, faceKept);
    QApplication::setPalette(before);
    TForm form;
    auto *combo = new TComboBox(&form);
    combo->SetBounds(10, 10, 89, 26);
    combo->Font()->Assign(TestFace, 15, fsBold, clWindowText);
    combo->SetColor(13421772);
    auto *button = new TButton(&form);
    button->SetBounds(10, 50, 89, 26);
    button->Font()->Assign(TestFace, 11, 0, clBlack);
    button->SetCaption(u"Stopwatch"_s);
    form.FinishLayout();
    form.resize(120, 90);
    QApplication::setPalette(palette);

    for (QWidget *widget : {static_cast<QWidget *>(combo), static_cast<QWidget *>(button)}) {
        const QPalette shown = widget->palette();
        QCOMPARE(shown.color(QPalette::ButtonText), QColor(0, 0, 0));
        const double contrast = ContrastRatio(shown.color(QPalette::ButtonText), shown.color(QPalette::Button));
        QVERIFY2(contrast >= 4.5, qPrintable(u"%1: text on its face at %2:1"_s
                                                 .arg(QString::fromLatin1(widget->metaObject()->className()))
                                                 .arg(contrast)));
        if (faceKept) {
            QCOMPARE(shown.color(QPalette::Button), palette.color(QPalette::Button));
        }
    }

    // The drop-down button as drawn: its arrow at least 3:1 against it.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    QVERIFY(!arrow.isEmpty());
    const QImage shot = combo->grab().toImage().copy(arrow.adjusted(2, 2, -2, -2));
    const auto [face, ink] = faceAndInk(shot);
    const double contrast = ContrastRatio(face, ink);
    QVERIFY2(contrast >= 3.0, qPrintable(u"arrow %1 on %2: %3:1"_s.arg(ink.name(), face.name()).arg(contrast)));
}

// The face is judged by its contrast with the text, 4.5:1 at the least: a
// face a little below it is made light under dark text and dark under light
// text, one a little above it, or a dark face under light text, is kept.
void DesktopColoursTest::faceJudgedAtTheThreshold_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("face");
    QTest::addColumn<double>("contrast"); // the face's contrast with the text, as the row means it
    QTest::addColumn<QColor>("shown");
    const QColor light(240, 240, 240);
    const QColor dark(40, 40, 40);
    QTest::newRow("4.1:1 under black text: made light") << QColor(Qt::black) << QColor(110, 110, 110) << 4.1 << light;
    QTest::newRow("4.6:1 under black text: kept")
        << QColor(Qt::black) << QColor(118, 118, 118) << 4.6 << QColor(118, 118, 118);
    QTest::newRow("dark face under light text: kept")
        << QColor(252, 252, 252) << QColor(70, 75, 80) << 8.6 << QColor(70, 75, 80);
    QTest::newRow("4.4:1 under light text: made dark") << QColor(238, 238, 236) << QColor(110, 110, 110) << 4.4 << dark;
    QTest::newRow("mid grey under white text: made dark") << QColor(Qt::white) << QColor(150, 150, 150) << 3.0 << dark;
}

void DesktopColoursTest::faceJudgedAtTheThreshold()
{
    QFETCH(QColor, text);
    QFETCH(QColor, face);
    QFETCH(double, contrast);
    QFETCH(QColor, shown);
    // The row's colours are what it says they are.
    QVERIFY2(std::abs(ContrastRatio(text, face) - contrast) < 0.05,
             qPrintable(u"the face is at %1:1"_s.arg(ContrastRatio(text, face))));

    QPalette palette;
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Button, face);
    KeepButtonFaceReadable(palette);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(palette.color(group, QPalette::Button), shown);
        QCOMPARE(palette.color(group, QPalette::ButtonText), text);
        QVERIFY(ContrastRatio(text, palette.color(group, QPalette::Button)) >= 4.5);
    }
}

QTEST_MAIN(DesktopColoursTest)
#include "desktop_colours_test.moc"
