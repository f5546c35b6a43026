// SPDX-License-Identifier: GPL-3.0-or-later
// A key's moment without a widget: the rule that takes a key's stamp or the
// time it is read, a compositor's stamps moved onto the tick count, and the
// stamps kept for the copies a screen reader's bridge makes of the keys.
#include "key_strokes.h"
#include "platform/input/key_moment.h"
#include "platform/input/stamp_clock.h"
#include "platform/input/stamp_keeper.h"

#include <QKeyEvent>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace key_strokes;

class KeyMomentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyMomentRule_data();
    void keyMomentRule();
    void waylandStampOnTickCount_data();
    void waylandStampOnTickCount();
    void wallClockToTickCount_data();
    void wallClockToTickCount();
    void stampsOfCopies_data();
    void stampsOfCopies();
};

void KeyMomentTest::keyMomentRule_data()
{
    // The moment of a key at `now` with `stamp` (-1: none on the tick
    // count's clock), while no paced timer runs (`switchedOn` -1) or the
    // latest one was switched on at `switchedOn`: the stamp, or -1 where the
    // key counts when it is read.
    QTest::addColumn<qint64>("stamp");
    QTest::addColumn<DWORD>("now");
    QTest::addColumn<qint64>("switchedOn");
    QTest::addColumn<qint64>("moment");

    QTest::newRow("none") << qint64(-1) << DWORD(5'000) << qint64(-1) << qint64(-1);
    QTest::newRow("now") << qint64(5'000) << DWORD(5'000) << qint64(-1) << qint64(5'000);
    QTest::newRow("a second old") << qint64(4'000) << DWORD(5'000) << qint64(-1) << qint64(4'000);
    QTest::newRow("a ms over a second old") << qint64(3'999) << DWORD(5'000) << qint64(-1) << qint64(-1);
    QTest::newRow("a ms ahead") << qint64(5'001) << DWORD(5'000) << qint64(-1) << qint64(-1);
    QTest::newRow("across the wrap") << qint64(0xFFFF'FFF0u) << DWORD(0x10) << qint64(-1) << qint64(0xFFFF'FFF0u);
    QTest::newRow("a second old across the wrap")
        << qint64(0xFFFF'FFFFu - 999) << DWORD(0) << qint64(-1) << qint64(0xFFFF'FFFFu - 999);
    QTest::newRow("over a second old across the wrap")
        << qint64(0xFFFF'FFFFu - 1'000) << DWORD(0) << qint64(-1) << qint64(-1);
    QTest::newRow("ahead across the wrap") << qint64(0x5) << DWORD(0xFFFF'FFFFu) << qint64(-1) << qint64(-1);
    QTest::newRow("at the switch-on") << qint64(4'980) << DWORD(5'000) << qint64(4'980) << qint64(4'980);
    QTest::newRow("a ms before the switch-on") << qint64(4'979) << DWORD(5'000) << qint64(4'980) << qint64(-1);
    QTest::newRow("before a switch-on across the wrap")
        << qint64(0xFFFF'FFF0u) << DWORD(0x10) << qint64(0xFFFF'FFF8u) << qint64(-1);
    QTest::newRow("after a switch-on across the wrap")
        << qint64(0x4) << DWORD(0x10) << qint64(0xFFFF'FFF8u) << qint64(0x4);
}

void KeyMomentTest::keyMomentRule()
{
    QFETCH(qint64, stamp);
    QFETCH(DWORD, now);
    QFETCH(qint64, switchedOn);
    QFETCH(qint64, moment);

    const auto given = stamp < 0 ? std::nullopt : std::optional<DWORD>(static_cast<DWORD>(stamp));
    const auto on = switchedOn < 0 ? std::nullopt : std::optional<DWORD>(static_cast<DWORD>(switchedOn));
    const std::optional<DWORD> counted = KeyMomentAt(given, now, on);
    QCOMPARE(counted.has_value(), moment >= 0);
    if (counted) {
        QCOMPARE(*counted, static_cast<DWORD>(moment));
    }
}

void KeyMomentTest::waylandStampOnTickCount_data()
{
    // A compositor's stamp with the tick count now and the distance from the
    // wall clock to it; -1: none.
    QTest::addColumn<DWORD>("stamp");
    QTest::addColumn<DWORD>("tickCount");
    QTest::addColumn<DWORD>("wallToTickCount");
    QTest::addColumn<qint64>("onTickCount");

    constexpr DWORD wall = 2'126'658'894u;
    constexpr DWORD wallTo5000 = 5'000u - wall;
    QTest::newRow("on the tick count") << DWORD(4'970) << DWORD(5'000) << wallTo5000 << qint64(4'970);
    QTest::newRow("on the tick count, a second old") << DWORD(4'000) << DWORD(5'000) << wallTo5000 << qint64(4'000);
    QTest::newRow("on the wall clock") << wall - 30 << DWORD(5'000) << wallTo5000 << qint64(4'970);
    QTest::newRow("on the wall clock, a second old") << wall - 1'000 << DWORD(5'000) << wallTo5000 << qint64(4'000);
    QTest::newRow("on the wall clock, over a second old") << wall - 1'001 << DWORD(5'000) << wallTo5000 << qint64(-1);
    QTest::newRow("on the wall clock, a ms ahead") << wall + 1 << DWORD(5'000) << wallTo5000 << qint64(-1);
    QTest::newRow("on the wall clock, across its wrap")
        << DWORD(0xFFFF'FFF0u) << DWORD(5'000) << DWORD(5'000 - 0xA) << qint64(4'974);
    QTest::newRow("on the wall clock, the tick count across its wrap")
        << wall - 30 << DWORD(0x10) << DWORD(0x10 - wall) << qint64(0xFFFF'FFF2u);
    QTest::newRow("a ms ahead of both") << DWORD(5'001) << DWORD(5'000) << DWORD(0) << qint64(-1);
    QTest::newRow("over a second old on both") << DWORD(3'999) << DWORD(5'000) << wallTo5000 << qint64(-1);
    QTest::newRow("on neither clock") << DWORD(123'456) << DWORD(5'000) << wallTo5000 << qint64(-1);
}

void KeyMomentTest::waylandStampOnTickCount()
{
    QFETCH(DWORD, stamp);
    QFETCH(DWORD, tickCount);
    QFETCH(DWORD, wallToTickCount);
    QFETCH(qint64, onTickCount);

    const std::optional<DWORD> moved = WaylandStampOnTickCount(stamp, tickCount, wallToTickCount);
    QCOMPARE(moved.has_value(), onTickCount >= 0);
    if (moved) {
        QCOMPARE(*moved, static_cast<DWORD>(onTickCount));
    }
}

void KeyMomentTest::wallClockToTickCount_data()
{
    // Both clocks in nanoseconds; the distance in whole milliseconds, as a
    // count added on the wrapping clock.
    QTest::addColumn<qint64>("tickCountNs");
    QTest::addColumn<qint64>("wallClockNs");
    QTest::addColumn<DWORD>("distance");

    // Cut to milliseconds each (5000 - 1000) the distance would be 4000 in
    // all four.
    QTest::newRow("cut down once, 4000.8") << qint64(5'000'900'000) << qint64(1'000'100'000) << DWORD(4'000);
    QTest::newRow("cut down once, 4000.1") << qint64(5'000'200'000) << qint64(1'000'100'000) << DWORD(4'000);
    QTest::newRow("cut down once, 3999.2") << qint64(5'000'100'000) << qint64(1'000'900'000) << DWORD(3'999);
    QTest::newRow("a whole number of ms") << qint64(5'000'100'000) << qint64(1'000'100'000) << DWORD(4'000);
    QTest::newRow("the same distance later") << qint64(9'000'900'000) << qint64(5'000'100'000) << DWORD(4'000);
    QTest::newRow("wall clock ahead, -4000.7") << qint64(1'000'200'000) << qint64(5'000'900'000) << DWORD(0u - 4'001u);
    QTest::newRow("wall clock ahead, -4000.2") << qint64(1'000'700'000) << qint64(5'000'900'000) << DWORD(0u - 4'001u);
    QTest::newRow("wall clock ahead, -4000") << qint64(1'000'900'000) << qint64(5'000'900'000) << DWORD(0u - 4'000u);
    QTest::newRow("today's wall clock") << qint64(86'400'000'000'000) << qint64(1'797'000'000'123'456'789)
                                        << static_cast<DWORD>(
                                               static_cast<quint64>(qint64(86'400'000) - qint64(1'797'000'000'124)));
}

void KeyMomentTest::wallClockToTickCount()
{
    QFETCH(qint64, tickCountNs);
    QFETCH(qint64, wallClockNs);
    QFETCH(DWORD, distance);

    const DWORD given = WallClockToTickCount(tickCountNs, wallClockNs);
    // A key stamped by the compositor at the very moment the clocks were
    // read (its wall clock's milliseconds, cut down) is moved onto the tick
    // count at most a millisecond early, never ahead, and so is taken.
    const auto tickCountNow = static_cast<DWORD>(tickCountNs / 1'000'000);
    const auto stamp = static_cast<DWORD>(wallClockNs / 1'000'000);
    const std::optional<DWORD> moved = WaylandStampOnTickCount(stamp, tickCountNow, given);
    QVERIFY2(moved, "the key of this moment was taken for no stamp");
    QVERIFY(tickCountNow - *moved <= 1);
    QCOMPARE(given, distance);
}

void KeyMomentTest::stampsOfCopies_data()
{
    // Steps "AT original press|release KEY": the keyboard's key, stamped AT,
    // on its way to the bridge; the originals are numbered from 1. "copy N":
    // the bridge's copy of original N, made as Qt's bridge makes it. "copy
    // press|release KEY": a copy of no key the keeper saw. `stamps`: what
    // each copy gets, in order; "none" where it counts when it is handled.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("stamps");

    QTest::newRow("a copy gets its original's stamp")
        << QStringList{u"1000 original press space"_s, u"copy 1"_s} << QStringList{u"1000"_s};
    QTest::newRow("a copy of no key seen: the same key")
        << QStringList{u"1000 original press space"_s, u"copy press space"_s} << QStringList{u"none"_s};
    QTest::newRow("a copy of no key seen: another modifier")
        << QStringList{u"1000 original press alt+space"_s, u"copy press space"_s} << QStringList{u"none"_s};
    QTest::newRow("a copy of no key seen: press or release")
        << QStringList{u"1000 original press space"_s, u"copy release space"_s} << QStringList{u"none"_s};
    QTest::newRow("copies in the order of the keys") << QStringList{u"1000 original press space"_s,
                                                                    u"1010 original release space"_s,
                                                                    u"1020 original press space"_s,
                                                                    u"copy 1"_s,
                                                                    u"copy 2"_s,
                                                                    u"copy 3"_s}
                                                     << QStringList{u"1000"_s, u"1010"_s, u"1020"_s};
    QTest::newRow("two keys in one millisecond")
        << QStringList{u"1000 original release space"_s, u"1000 original press space"_s, u"copy 1"_s, u"copy 2"_s}
        << QStringList{u"1000"_s, u"1000"_s};
    QTest::newRow("a later key's copy ends the keys before it")
        << QStringList{u"1000 original press space"_s, u"1010 original press a"_s, u"copy 2"_s, u"copy 1"_s}
        << QStringList{u"1010"_s, u"none"_s};
    // The screen reader kept the first key: no copy of it comes, and the
    // copy of the same key after it is that key's own, however soon.
    QTest::newRow("a key kept by the screen reader, the same key 1 ms later")
        << QStringList{u"1000 original press space"_s, u"1001 original press space"_s, u"copy 2"_s}
        << QStringList{u"1001"_s};
    QTest::newRow("a key kept by the screen reader, the same key 50 ms later")
        << QStringList{u"1000 original press space"_s, u"1050 original press space"_s, u"copy 2"_s}
        << QStringList{u"1050"_s};
    QTest::newRow("a key kept by the screen reader, the same key 100 ms later")
        << QStringList{u"1000 original press space"_s, u"1100 original press space"_s, u"copy 2"_s}
        << QStringList{u"1100"_s};
    QTest::newRow("a key kept by the screen reader, the same key 150 ms later")
        << QStringList{u"1000 original press space"_s, u"1150 original press space"_s, u"copy 2"_s}
        << QStringList{u"1150"_s};
    QTest::newRow("a key kept by the screen reader, the same key 500 ms later")
        << QStringList{u"1000 original press space"_s, u"1500 original press space"_s, u"copy 2"_s}
        << QStringList{u"1500"_s};
    QTest::newRow("a copy is given its stamp once")
        << QStringList{u"1000 original press space"_s, u"copy 1"_s, u"copy 1"_s} << QStringList{u"1000"_s, u"none"_s};
    QTest::newRow("across the wrap") << QStringList{u"4294967290 original press space"_s, u"copy 1"_s}
                                     << QStringList{u"4294967290"_s};
}

void KeyMomentTest::stampsOfCopies()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, stamps);

    KeyStampKeeper keeper;
    std::vector<std::unique_ptr<QKeyEvent>> originals;
    QStringList given;
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        const auto typeNamed = [](const QString &word) {
            return word == u"press"_s ? QEvent::KeyPress : QEvent::KeyRelease;
        };
        if (words.at(0) != u"copy"_s) {
            originals.push_back(KeyEvent(typeNamed(words.at(2)), words.at(3), words.at(0).toULongLong()));
            keeper.Original(*originals.back());
            QVERIFY(KeyStampKeeper::Tagged(*originals.back()));
            continue;
        }
        std::unique_ptr<QKeyEvent> copy;
        Qt::KeyboardModifiers sent;
        if (words.size() == 2) {
            const QKeyEvent &original = *originals.at(words.at(1).toUInt() - 1);
            copy = BridgeCopy(original);
            sent = original.modifiers() & ~Qt::KeyboardModifiers::fromInt(KeyStampKeeper::TagBits);
        } else {
            copy = KeyEvent(typeNamed(words.at(1)), words.at(2), 0);
            sent = copy->modifiers();
        }
        const std::optional<quint64> stamp = keeper.StampOfCopy(*copy);
        given << (stamp ? QString::number(*stamp) : u"none"_s);
        // What the copy's handlers see: the key's own modifiers.
        QCOMPARE(copy->modifiers(), sent);
    }
    QCOMPARE(given, stamps);
}

QTEST_MAIN(KeyMomentTest)
#include "key_moment_test.moc"
