// SPDX-License-Identifier: GPL-3.0-or-later
// The listener over a capture of the test's own: a stream the test fills
// with samples, an input the test plugs in and out, a sound server that
// answers or not, and a clock the test moves. What it tells: the input found
// when samples come, the input gone when it leaves the list or its stream
// stalls for two seconds, and a server that starts late asked again every
// two seconds and then used.
#include "platform/input/sound/stackmat_listener.h"

#include <QIODevice>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// A capture stream the test writes into, as the sound server delivers.
class Pipe : public QIODevice
{
public:
    Pipe() { open(QIODevice::ReadOnly); }
    void put(const QByteArray &bytes)
    {
        waiting += bytes;
        Q_EMIT readyRead();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return waiting.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *to, qint64 most) override
    {
        const qint64 count = std::min<qint64>(most, waiting.size());
        std::memcpy(to, waiting.constData(), size_t(count));
        waiting.remove(0, count);
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray waiting;
};

// What the fake capture does, kept by the test while the listener owns the
// capture.
struct World
{
    SoundCapture::Server server = SoundCapture::Server::Answers;
    bool plugged = true;
    qint64 now = 0;
    int asked = 0;
    int opened = 0;
    bool open = false;
    Pipe pipe;

    // 100 ms of silence, 16-bit mono at 48 kHz, as a stream delivers it.
    void deliver()
    {
        if (open) {
            pipe.put(QByteArray(9600, '\0'));
        }
    }
};

class FakeCapture : public SoundCapture
{
public:
    explicit FakeCapture(World &world) : world(world) {}

    Server ServerState() override { return world.server; }
    void AskServerAgain() override { ++world.asked; }
    std::optional<Stream> Open(const QString &) override
    {
        if (world.server != Server::Answers || !world.plugged) {
            return std::nullopt;
        }
        ++world.opened;
        world.open = true;
        return Stream{&world.pipe, SampleLayout{SampleLayout::Kind::Int16, 1}, 48000, "usb_mic", u"USB Mic"_s};
    }
    void Close() override { world.open = false; }
    bool Has(const QByteArray &id) override { return world.plugged && id == "usb_mic"; }
    qint64 NowMs() const override { return world.now; }

private:
    World &world;
};

} // namespace

class StackmatListenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foundWhenSamplesCome();
    void goneWhenSilentOrUnplugged_data();
    void goneWhenSilentOrUnplugged();
    void serverThatStartsLaterIsUsed();
};

void StackmatListenerTest::foundWhenSamplesCome()
{
    World world;
    StackmatListener listener(nullptr, std::make_unique<FakeCapture>(world));
    QSignalSpy found(&listener, &StackmatListener::inputFound);
    QSignalSpy lost(&listener, &StackmatListener::inputLost);
    listener.Listen({});
    QCoreApplication::processEvents();
    QCOMPARE(world.opened, 1);
    // Open is not yet heard.
    QCOMPARE(found.count(), 0);
    world.deliver();
    world.deliver();
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.at(0).at(0).toString(), u"USB Mic"_s);
    QCOMPARE(lost.count(), 0);
}

void StackmatListenerTest::goneWhenSilentOrUnplugged_data()
{
    QTest::addColumn<int>("samplesUntil"); // the stream delivers every 100 ms up to then
    QTest::addColumn<int>("unplugAt");     // -1: never
    QTest::addColumn<int>("lostAt");       // -1: never
    QTest::newRow("samples all along: heard on") << 4000 << -1 << -1;
    QTest::newRow("silent from the start: gone after 2 s") << 0 << -1 << 2100;
    QTest::newRow("silent after 500 ms: gone 2 s later") << 500 << -1 << 2600;
    QTest::newRow("silent for 1.9 s, then samples: heard on") << 0 << -1 << -1;
    QTest::newRow("unplugged: gone at once") << 4000 << 700 << 700;
}

void StackmatListenerTest::goneWhenSilentOrUnplugged()
{
    QFETCH(int, samplesUntil);
    QFETCH(int, unplugAt);
    QFETCH(int, lostAt);
    const bool resumes = QByteArray(QTest::currentDataTag()).contains("then samples");

    World world;
    StackmatListener listener(nullptr, std::make_unique<FakeCapture>(world));
    QSignalSpy found(&listener, &StackmatListener::inputFound);
    QSignalSpy lost(&listener, &StackmatListener::inputLost);
    listener.Listen({});
    listener.CheckInput();
    world.deliver();
    QCOMPARE(found.count(), 1);

    for (world.now = 100; world.now <= 4000; world.now += 100) {
        if (world.now == unplugAt) {
            world.plugged = false;
        }
        if (world.now <= samplesUntil || (resumes && world.now >= 1900)) {
            world.deliver();
        }
        listener.CheckInput();
        if (lostAt >= 0 && world.now == lostAt) {
            QCOMPARE(lost.count(), 1);
            QVERIFY2(lost.at(0).at(0).toString().contains(u"\u201cUSB Mic\u201d is gone"_s),
                     qPrintable(lost.at(0).at(0).toString()));
            QVERIFY(!world.open);
            world.plugged = false;
        } else if (lostAt < 0 || world.now < lostAt) {
            QVERIFY2(lost.isEmpty(), qPrintable(u"gone at %1 ms"_s.arg(world.now)));
            QVERIFY(world.open);
        }
    }
    // Told once, however long it stays gone.
    QCOMPARE(lost.count(), lostAt < 0 ? 0 : 1);
    if (lostAt < 0) {
        return;
    }

    // Plugged in again: opened, and found as its samples come.
    world.plugged = true;
    listener.CheckInput();
    QCOMPARE(world.opened, 2);
    QCOMPARE(found.count(), 1);
    world.deliver();
    QCOMPARE(found.count(), 2);
}

void StackmatListenerTest::serverThatStartsLaterIsUsed()
{
    World world;
    world.server = SoundCapture::Server::Silent;
    StackmatListener listener(nullptr, std::make_unique<FakeCapture>(world));
    QSignalSpy found(&listener, &StackmatListener::inputFound);
    QSignalSpy lost(&listener, &StackmatListener::inputLost);
    listener.Listen({});
    QCoreApplication::processEvents();
    QCOMPARE(lost.count(), 1);
    QVERIFY2(lost.at(0).at(0).toString().startsWith(u"No sound server answers"_s),
             qPrintable(lost.at(0).at(0).toString()));

    // Asked again every two seconds, at every look in between only the clock.
    for (world.now = 250; world.now <= 6000; world.now += 250) {
        listener.CheckInput();
    }
    QCOMPARE(world.asked, 3);
    QCOMPARE(world.opened, 0);

    // The server starts: the next look opens the input.
    world.server = SoundCapture::Server::Answers;
    listener.CheckInput();
    QCOMPARE(world.opened, 1);
    world.deliver();
    QCOMPARE(found.count(), 1);
    QCOMPARE(lost.count(), 1);
}

QTEST_MAIN(StackmatListenerTest)
#include "stackmat_listener_test.moc"
