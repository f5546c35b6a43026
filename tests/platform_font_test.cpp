// SPDX-License-Identifier: GPL-3.0-or-later
// Registering the clock font: a font file is taken from any folder, however
// its path is spelled; a file that is no whole font is refused without a word;
// and once told that the fonts changed, a window re-measures its labels in
// the new face. A registered font stays for the life of the process, so this
// test runs alone and its functions run in order: the refusals first.
#include "platform/controls/application.h"
#include "platform/controls/controls.h"
#include "platform/controls/font_table.h"
#include "platform/controls/large_glyphs.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString ClockFace = u"Digital Readout Upright"_s;

QString builtFont()
{
    return QCoreApplication::applicationDirPath() + u"/dig.TTF"_s;
}

QByteArray builtFontData()
{
    QFile file(builtFont());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class PlatformFontTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void badFileIsRefusedQuietly_data();
    void badFileIsRefusedQuietly();
    void labelsTakeUpRegisteredFace();

private:
    QTemporaryDir folder;
    QList<MessageBoxRecord> boxes;
};

void PlatformFontTest::initTestCase()
{
    QVERIFY2(QFile::exists(builtFont()), qPrintable(builtFont()));
    QVERIFY(folder.isValid());
    QVERIFY2(!QFontDatabase::families().contains(ClockFace), "the clock face is installed on this system");
    Application->SetMessageBoxObserver([this](const MessageBoxRecord &box) { boxes.append(box); });
}

void PlatformFontTest::cleanup()
{
    boxes.clear();
}

void PlatformFontTest::badFileIsRefusedQuietly_data()
{
    const QByteArray font = builtFontData();
    QVERIFY(font.size() > 1000);

    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << u"missing.TTF"_s << QByteArray() << false;
    QTest::newRow("empty") << u"empty.TTF"_s << QByteArray() << true;
    QTest::newRow("cut after its table directory") << u"head.TTF"_s << font.left(200) << true;
    QTest::newRow("cut in half") << u"half.TTF"_s << font.left(font.size() / 2) << true;
    QTest::newRow("last bytes missing") << u"short.TTF"_s << font.left(font.size() - 16) << true;
    QTest::newRow("garbage") << u"garbage.TTF"_s << QByteArray(4096, '\x5a') << true;
    QTest::newRow("text") << u"text.TTF"_s << QByteArray("Digital Readout Upright\n") << true;
}

void PlatformFontTest::badFileIsRefusedQuietly()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(bool, exists);

    const QString path = folder.filePath(name);
    if (exists) {
        QVERIFY(writeFile(path, data));
    }
    QCOMPARE(AddFontResourceA(path), 0);
    QCOMPARE(boxes.size(), 0);
    QVERIFY(!QFontDatabase::families().contains(ClockFace));
}

void PlatformFontTest::labelsTakeUpRegisteredFace()
{
    // A window made before the font is there, with a clock label as the
    // program has them: right-justified, sized to its caption.
    TForm form;
    auto *label = new TLabel(&form);
    label->SetBounds(253, 63, 42, 83);
    label->SetAlignment(taRightJustify);
    label->Font()->Assign(ClockFace, 96, 0, clRed);
    label->SetCaption(u"0"_s);
    form.FinishLayout();
    const int rightEdge = label->BoundsRect().right();
    // The substitute face is another size, or the test would prove nothing.
    QVERIFY(label->Width() != 42);
    // The clock's large digits are drawn from glyph images made on first use.
    const auto largeDigit = [&label] {
        QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LargeText::Draw(painter, QPoint(10, 10), label->Font()->ToQFont(), Qt::red, u"8"_s);
        return image;
    };
    const QImage substituteDigit = largeDigit();

    // From a folder with blanks and letters beyond ASCII in its path.
    const QString fontFolder = folder.filePath(u"a b/ü ñ"_s);
    QVERIFY(QDir().mkpath(fontFolder));
    const QString path = fontFolder + u"/dig.TTF"_s;
    QVERIFY(QFile::copy(builtFont(), path));
    QCOMPARE(AddFontResourceA(path), 1);
    QVERIFY(QFontDatabase::families().contains(ClockFace));

    QCOMPARE(SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0), 0L);
    QCOMPARE(QFontInfo(label->Font()->ToQFont()).family(), ClockFace);
    QCOMPARE(label->Width(), 42);
    QCOMPARE(label->BoundsRect().right(), rightEdge);
    QVERIFY(largeDigit() != substituteDigit);
    label->SetCaption(u"10"_s);
    QCOMPARE(label->Width(), 84);
    QCOMPARE(label->BoundsRect().right(), rightEdge);
    QCOMPARE(boxes.size(), 0);
}

QTEST_MAIN(PlatformFontTest)
#include "platform_font_test.moc"
