// SPDX-License-Identifier: GPL-3.0-or-later
// The letter a key stands for under a non-Latin layout: which keys count as
// letters of another script, and which layout's letter the key takes.
#include "platform/input/key_letters.h"

#include <QTest>

#include <vector>

using Characters = std::vector<char32_t>;
// Makes the list a metatype, so that addColumn and QFETCH can carry it as a test column.
Q_DECLARE_METATYPE(Characters)

class KeyLettersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: the _data slot fills the table, then its partner runs once for
    // each row.
    void nonLatinLetters_data();
    void nonLatinLetters();
    void letterOfTheFirstLatinLayout_data();
    void letterOfTheFirstLatinLayout();
};

void KeyLettersTest::nonLatinLetters_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<bool>("nonLatin");

    // Qt names a character key by its upper-case character.
    QTest::newRow("Cyrillic IE") << 0x0415 << true;
    QTest::newRow("Cyrillic YA") << 0x042F << true;
    QTest::newRow("Greek TAU") << 0x03A4 << true;
    QTest::newRow("Greek ZETA") << 0x0396 << true;
    QTest::newRow("Hebrew TET") << 0x05D8 << true;
    QTest::newRow("Arabic QAF") << 0x0642 << true;
    QTest::newRow("T") << int(Qt::Key_T) << false;
    // Ö (0xD6) and Ğ are outside ASCII and still Latin, so a bare "above 0x7F" check would fail
    // these rows.
    QTest::newRow("German O umlaut") << int(Qt::Key_Odiaeresis) << false;
    QTest::newRow("Turkish G breve") << 0x011E << false;
    // Of the Arabic script but a digit, so the script alone does not decide.
    QTest::newRow("Arabic-Indic digit three") << 0x0663 << false;
    QTest::newRow("space") << int(Qt::Key_Space) << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << false;
    // Special keys lie above Unicode's last character, 0x10FFFF. This one is 0x01001252; cut to 16
    // bits it would read as 0x1252, an Ethiopic letter.
    QTest::newRow("dead circumflex") << int(Qt::Key_Dead_Circumflex) << false;
    QTest::newRow("none") << 0 << false;
}

void KeyLettersTest::nonLatinLetters()
{
    QFETCH(int, qtKey);
    QFETCH(bool, nonLatin);
    QCOMPARE(IsNonLatinLetter(qtKey), nonLatin);
}

void KeyLettersTest::letterOfTheFirstLatinLayout_data()
{
    QTest::addColumn<Characters>("layouts");
    QTest::addColumn<int>("us");
    QTest::addColumn<int>("code");

    // What the key types unshifted in each layout configured, and in the
    // US layout.
    QTest::newRow("ru and us, the T key") << Characters{U'е', U't'} << int(U't') << int('T');
    QTest::newRow("us and ru, the T key") << Characters{U't', U'е'} << int(U't') << int('T');
    // This е is the Cyrillic U+0435; a Latin e typed in its place would make the row yield E.
    QTest::newRow("ru alone: the US letter") << Characters{U'е'} << int(U't') << int('T');
    QTest::newRow("gr alone, the Z key") << Characters{U'ζ'} << int(U'z') << int('Z');
    // The German layout swaps Y and Z against the US one: the configured layout's z wins over the
    // US y.
    QTest::newRow("ru and de, the key labelled Z") << Characters{U'н', U'z'} << int(U'y') << int('Z');
    QTest::newRow("ru and de, the key labelled Y") << Characters{U'я', U'y'} << int(U'z') << int('Y');
    QTest::newRow("ru and fr, AZERTY's Z") << Characters{U'ц', U'z'} << int(U'w') << int('Z');
    QTest::newRow("the first Latin layout of three") << Characters{U'я', U'z', U'y'} << int(U'z') << int('Z');
    // Neither ö nor the US semicolon is one of A to Z, so the result is 0, no letter.
    QTest::newRow("ru and de, a German letter without a code") << Characters{U'ж', U'ö'} << int(U';') << 0;
    QTest::newRow("ru and us, a mark in the Latin layout") << Characters{U'б', U','} << int(U',') << 0;
    QTest::newRow("a layout that types nothing there is passed over")
        << Characters{U'л', 0, U'k'} << int(U'k') << int('K');
    // The only layout gives 0, so the US q decides, as it would with an empty list.
    QTest::newRow("no layout types anything there") << Characters{0} << int(U'q') << int('Q');
    QTest::newRow("no keymap at all: the US letter") << Characters{} << int(U'z') << int('Z');
    QTest::newRow("nothing anywhere") << Characters{} << 0 << 0;
    QTest::newRow("an upper-case letter") << Characters{U'Д', U'L'} << int(U'l') << int('L');
}

void KeyLettersTest::letterOfTheFirstLatinLayout()
{
    QFETCH(Characters, layouts);
    QFETCH(int, us);
    QFETCH(int, code);
    // The result is an upper-case code, 't' (0x74) giving 'T' (0x54); as an int, a mismatch prints
    // as a number.
    QCOMPARE(int(LatinLetterKey(layouts, char32_t(us))), code);
}

QTEST_MAIN(KeyLettersTest)
#include "key_letters_test.moc"
