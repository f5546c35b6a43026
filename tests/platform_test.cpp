// The window classes and run-time helpers behave as the program relies on.
#include "forms.h"

#include <QTest>

using namespace Qt::StringLiterals;

class PlatformTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strToInt_data();
    void strToInt();
};

void PlatformTest::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << u"0"_s << true << 0;
    QTest::newRow("leading zeros") << u"010507"_s << true << 10507;
    QTest::newRow("negative") << u"-12"_s << true << -12;
    QTest::newRow("max") << u"2147483647"_s << true << 2147483647;
    QTest::newRow("min") << u"-2147483648"_s << true << int(-2147483648LL);
    QTest::newRow("overflow") << u"2147483648"_s << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("letters") << u"PO"_s << false << 0;
    QTest::newRow("trailing junk") << u"12a"_s << false << 0;
}

void PlatformTest::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(StrToInt(text), value);
    } else {
        try {
            StrToInt(text);
            QFAIL("no error raised");
        } catch (const EConvertError &error) {
            QCOMPARE(error.Message, u"'%1' ist kein gültiger Integerwert"_s.arg(text));
        }
    }
}

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
