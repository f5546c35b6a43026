// SPDX-License-Identifier: GPL-3.0-or-later
// The list box: the selection kept in view, moved by keys and presses, an
// index outside the list refused, and the focus marked on a list or combo
// box.
#include "control_fixtures.h"

#include <QTest>

#include <memory>

class PlatformListBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The list box.
    void listKeepsSelectionInView_data();
    void listKeepsSelectionInView();
    void listMovesSelectionByKey_data();
    void listMovesSelectionByKey();
    void listSelectsRowUnderPress();
    void listRefusesIndexOutside();
    void focusIsMarked_data();
    void focusIsMarked();
};

namespace {

// A list of 100 px inside its frame, five rows of 20 px, holding entries
// "0" to "count - 1".
std::unique_ptr<TForm> listForm(int count, TListBox *&list)
{
    auto form = std::make_unique<TForm>();
    list = new TListBox(form.get());
    list->SetItemHeight(20);
    list->SetBounds(0, 0, 80, 100 + 2 * list->frameWidth());
    for (int i = 0; i < count; ++i) {
        list->Items()->Add(QString::number(i));
    }
    form->FinishLayout();
    return form;
}

} // namespace

void PlatformListBoxTest::listKeepsSelectionInView_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("selections");
    QTest::addColumn<int>("top");

    QTest::newRow("fits, nothing scrolls") << 5 << QList<int>{4} << 0;
    QTest::newRow("newest at the bottom") << 100'000 << QList<int>{99'999} << 99'995;
    QTest::newRow("back to the first") << 50 << QList<int>{49, 0} << 0;
    QTest::newRow("row above the view comes in at the top") << 50 << QList<int>{49, 30} << 30;
    QTest::newRow("row in view leaves it still") << 50 << QList<int>{49, 46} << 45;
    QTest::newRow("row below the view comes in at the bottom") << 50 << QList<int>{0, 12} << 8;
}

void PlatformListBoxTest::listKeepsSelectionInView()
{
    QFETCH(int, count);
    QFETCH(QList<int>, selections);
    QFETCH(int, top);

    TListBox *list = nullptr;
    const auto form = listForm(count, list);
    for (int index : selections) {
        list->SetItemIndex(index);
        QCOMPARE(list->ItemIndex(), index);
    }
    QCOMPARE(list->TopIndex(), top);
    // The selection lies wholly inside the viewport.
    const QRect rect = list->ItemRect(list->ItemIndex());
    QVERIFY(rect.top() >= 0);
    QVERIFY(rect.bottom() < 100);
}

void PlatformListBoxTest::listMovesSelectionByKey_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");

    QTest::newRow("down from nothing") << -1 << int(Qt::Key_Down) << 0;
    QTest::newRow("down") << 3 << int(Qt::Key_Down) << 4;
    QTest::newRow("down at the end") << 19 << int(Qt::Key_Down) << 19;
    QTest::newRow("up") << 3 << int(Qt::Key_Up) << 2;
    QTest::newRow("up at the start") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("page down") << 3 << int(Qt::Key_PageDown) << 7;
    QTest::newRow("page up near the start") << 2 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("home") << 12 << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << 2 << int(Qt::Key_End) << 19;
}

void PlatformListBoxTest::listMovesSelectionByKey()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);

    TListBox *list = nullptr;
    const auto form = listForm(20, list);
    list->SetItemIndex(from);
    sendKey(list, QEvent::KeyPress, Qt::Key(key));
    QCOMPARE(list->ItemIndex(), to);
    QVERIFY(list->ItemRect(to).top() >= 0 && list->ItemRect(to).bottom() < 100);
}

void PlatformListBoxTest::listSelectsRowUnderPress()
{
    TListBox *list = nullptr;
    const auto form = listForm(30, list);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    list->SetItemIndex(29);
    // The third row in view, 25..29 being in view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 2 * 20 + 5));
    QCOMPARE(list->ItemIndex(), 27);
    // A press below the last entry, or with another button, leaves it.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    QCOMPARE(list->ItemIndex(), 27);
    list->Clear();
    QCOMPARE(list->ItemIndex(), -1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(list->ItemIndex(), -1);
    QCOMPARE(list->TopIndex(), 0);
}

void PlatformListBoxTest::listRefusesIndexOutside()
{
    TListBox *list = nullptr;
    const auto form = listForm(3, list);
    list->SetItemIndex(1);
    list->SetItemIndex(3);
    QCOMPARE(list->ItemIndex(), -1);
    QCOMPARE(list->Items()->Strings(2), u"2"_s);
    QVERIFY_THROWS_EXCEPTION(Exception, list->Items()->Strings(3));
    QVERIFY_THROWS_EXCEPTION(Exception, list->Items()->Strings(-1));
}

void PlatformListBoxTest::focusIsMarked_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("selected");
    QTest::newRow("empty list") << u"list"_s << 0 << -1;
    QTest::newRow("list with a selected row") << u"list"_s << 3 << 2;
    QTest::newRow("list scrolled to its newest row") << u"list"_s << 40 << 39;
    QTest::newRow("combo box") << u"combo"_s << 0 << -1;
}

// A list box or combo box that holds the focus looks different from one
// that does not, also when a click put the focus there: the solver can see
// where the keys went.
void PlatformListBoxTest::focusIsMarked()
{
    QFETCH(QString, control);
    QFETCH(int, entries);
    QFETCH(int, selected);

    TForm form;
    auto *button = new TButton(&form);
    button->SetBounds(0, 0, 40, 20);
    TListBox *list = nullptr;
    QWidget *target = nullptr;
    if (control == u"list"_s) {
        list = new TListBox(&form);
        list->SetBounds(50, 0, 80, 100);
        list->SetColor(0xCCCCCC);
        target = list;
    } else {
        auto *combo = new TComboBox(&form);
        combo->SetBounds(50, 0, 89, 26);
        combo->SetColor(0xCCCCCC);
        target = combo;
    }
    form.FinishLayout();
    for (int i = 0; i < entries; ++i) {
        list->Items()->Add(QString::number(i));
    }
    if (list) {
        list->SetItemIndex(selected);
    }
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(button->hasFocus());
    const QImage unfocused = target->grab().toImage();

    target->setFocus(Qt::MouseFocusReason);
    QVERIFY(target->hasFocus());
    QVERIFY(target->grab().toImage() != unfocused);

    button->setFocus(Qt::MouseFocusReason);
    QCOMPARE(target->grab().toImage(), unfocused);
}

QTEST_MAIN(PlatformListBoxTest)
#include "platform_list_box_test.moc"
