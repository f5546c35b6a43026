// SPDX-License-Identifier: GPL-3.0-or-later
// The window's picture files: what the drawing program writes is what the
// program shows, pixel for pixel; anything that is not a whole picture file
// is refused; the embedded pictures are shown from the program's data as
// they lie, without a copy.
#include "platform/controls/picture_file.h"

#include <QResource>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class PictureFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void embeddedPictureIsShownInPlace();

private:
    QString write(const QByteArray &bytes);
    QTemporaryDir dir;
    int files = 0;
};

QString PictureFileTest::write(const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::number(++files) + u".pic"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

namespace {

// A picture whose every pixel differs, with translucent pixels if asked.
QImage pattern(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x + y) % 256, alpha ? (x * y) % 256 : 255));
        }
    }
    return image;
}

} // namespace

void PictureFileTest::roundTrip_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("opaque") << pattern(37, 11, false);
    QTest::newRow("translucent") << pattern(9, 23, true);
    QTest::newRow("one pixel") << pattern(1, 1, false);
}

void PictureFileTest::roundTrip()
{
    QFETCH(QImage, image);
    const QImage read = ReadPicture(write(picture_file::Encode(image)));
    QVERIFY(!read.isNull());
    QCOMPARE(read.hasAlphaChannel(), image.hasAlphaChannel());
    // Stored premultiplied, as the window paints it.
    const auto painted = [](const QImage &i) { return i.convertToFormat(QImage::Format_ARGB32_Premultiplied); };
    QCOMPARE(painted(read), painted(image));
}

void PictureFileTest::damagedFileIsRefused_data()
{
    const QByteArray good = picture_file::Encode(pattern(4, 3, false));
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << good.left(picture_file::HeaderSize);
    QTest::newRow("last pixel missing") << good.chopped(4);
    QTest::newRow("extra bytes") << good + QByteArray(4, '\0');
    QTest::newRow("other magic") << QByteArray(good).replace(0, 3, "PNG");
    QByteArray wide = good;
    qToLittleEndian<quint32>(0x40000001, wide.data() + 8); // 4 * width * height wraps in 32 bits
    QTest::newRow("size that wraps") << wide;
    QByteArray empty = picture_file::Encode(pattern(1, 1, false)).left(picture_file::HeaderSize);
    qToLittleEndian<quint32>(0, empty.data() + 8);
    QTest::newRow("no width") << empty;
}

void PictureFileTest::damagedFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(ReadPicture(write(bytes)).isNull());
}

void PictureFileTest::embeddedPictureIsShownInPlace()
{
    const QString path = u":/artwork/background.pic"_s;
    const QResource resource(path);
    QVERIFY(resource.isValid());
    const QImage picture = ReadPicture(path);
    QCOMPARE(picture.size(), QSize(782, 289));
    QVERIFY(!picture.hasAlphaChannel());
    QCOMPARE(picture.constBits(), resource.data() + picture_file::HeaderSize);
}

QTEST_GUILESS_MAIN(PictureFileTest)
#include "picture_file_test.moc"
