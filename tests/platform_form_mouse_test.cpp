// SPDX-License-Identifier: GPL-3.0-or-later
// The form's routing of the mouse: a press goes to the topmost visible
// graphic control under it, which then hears every release until all
// buttons are up, also a release that a modal box swallowed.
#include "control_fixtures.h"

#include <QDialog>
#include <QTest>

namespace {

// The mouse scene: a background picture with a picture, a label, a hidden
// picture and a panel on it; every graphic control notes its mouse events in
// the journal as "name:event".
class MouseForm : public TForm
{
public:
    MouseForm()
    {
        background = addPicture(this, u"background"_s, {0, 0, 200, 150}, QColor(204, 204, 204));
        picture = addPicture(this, u"picture"_s, {20, 20, 40, 40}, Qt::red);
        label = addLabel(this, u"label"_s, {100, 20, 60, 30}, u"a"_s);
        label->SetTransparent(true);
        hidden = addPicture(this, u"hidden"_s, {140, 100, 40, 30}, Qt::blue);
        hidden->SetVisible(false);
        hiddenLabel = addLabel(this, u"hiddenLabel"_s, {60, 120, 30, 20}, u"b"_s);
        hiddenLabel->SetVisible(false);
        addPanel(this, {20, 100, 40, 30}, clYellow);
        for (TGraphicControl *control : GraphicControls()) {
            note(control);
        }
        FinishLayout();
    }

    TImage *background;
    TImage *picture;
    TLabel *label;
    TImage *hidden;
    TLabel *hiddenLabel;
    QStringList journal;

private:
    void note(TGraphicControl *control)
    {
        const QString name = control->objectName();
        control->OnMouseDown = [this, name](TObject *, TMouseButton, TShiftState, int, int) {
            journal << name + u":down"_s;
        };
        control->OnMouseUp = [this, name](TObject *, TMouseButton, TShiftState, int, int) {
            journal << name + u":up"_s;
        };
        control->OnClick = [this, name](TObject *) { journal << name + u":click"_s; };
    }
};

} // namespace

class PlatformFormMouseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The mouse.
    void pressGoesToTopmostVisibleControl_data();
    void pressGoesToTopmostVisibleControl();
    void releaseGoesToPressedControl_data();
    void releaseGoesToPressedControl();
    void doubleClickPressesTwice();
    void releaseSwallowedByModalBoxArrivesAfter();
};

// ---- mouse ----

void PlatformFormMouseTest::pressGoesToTopmostVisibleControl_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QStringList>("journal");
    const Qt::MouseButton left = Qt::LeftButton;
    QTest::newRow("bare background") << QPoint(10, 140) << left
                                     << QStringList{u"background:down"_s, u"background:up"_s, u"background:click"_s};
    QTest::newRow("picture on the background")
        << QPoint(30, 30) << left << QStringList{u"picture:down"_s, u"picture:up"_s, u"picture:click"_s};
    QTest::newRow("blank part of a transparent label")
        << QPoint(155, 45) << left << QStringList{u"label:down"_s, u"label:up"_s, u"label:click"_s};
    QTest::newRow("hidden picture") << QPoint(150, 110) << left
                                    << QStringList{u"background:down"_s, u"background:up"_s, u"background:click"_s};
    QTest::newRow("hidden label") << QPoint(70, 130) << left
                                  << QStringList{u"background:down"_s, u"background:up"_s, u"background:click"_s};
    QTest::newRow("panel") << QPoint(30, 110) << left << QStringList();
    QTest::newRow("right button: no click")
        << QPoint(30, 30) << Qt::RightButton << QStringList{u"picture:down"_s, u"picture:up"_s};
    QTest::newRow("middle button: no click")
        << QPoint(30, 30) << Qt::MiddleButton << QStringList{u"picture:down"_s, u"picture:up"_s};
    // A mouse's further buttons have no counterpart in the handlers.
    QTest::newRow("back button: nothing") << QPoint(30, 30) << Qt::BackButton << QStringList();
    QTest::newRow("forward button on the background: nothing") << QPoint(10, 140) << Qt::ForwardButton << QStringList();
    QTest::newRow("extra button: nothing") << QPoint(30, 30) << Qt::ExtraButton5 << QStringList();
}

void PlatformFormMouseTest::pressGoesToTopmostVisibleControl()
{
    QFETCH(QPoint, at);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QStringList, journal);

    MouseForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.windowHandle(), button, Qt::NoModifier, at);
    QCOMPARE(form.journal, journal);
}

void PlatformFormMouseTest::releaseGoesToPressedControl_data()
{
    QTest::addColumn<bool>("hideOnPress");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<QStringList>("journal");
    QTest::newRow("hidden on press, released on it")
        << true << QPoint(30, 30) << QStringList{u"picture:down"_s, u"picture:up"_s};
    QTest::newRow("released on another control")
        << false << QPoint(120, 40) << QStringList{u"picture:down"_s, u"picture:up"_s};
    QTest::newRow("hidden on press, released on the background")
        << true << QPoint(10, 140) << QStringList{u"picture:down"_s, u"picture:up"_s};
}

void PlatformFormMouseTest::releaseGoesToPressedControl()
{
    QFETCH(bool, hideOnPress);
    QFETCH(QPoint, releaseAt);
    QFETCH(QStringList, journal);

    MouseForm form;
    if (hideOnPress) {
        // As a picture button does: hidden while the mouse button is held.
        form.picture->OnMouseDown = [&form](TObject *, TMouseButton, TShiftState, int, int) {
            form.journal << u"picture:down"_s;
            form.picture->SetVisible(false);
        };
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, {30, 30});
    QTest::mouseMove(form.windowHandle(), releaseAt);
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, releaseAt);
    // Whether a control hidden under the pointer counts the click is left
    // open; what matters is that its release arrives and no other control
    // hears of either.
    if (hideOnPress && form.picture->BoundsRect().contains(releaseAt)) {
        form.journal.removeAll(u"picture:click"_s);
    }
    QCOMPARE(form.journal, journal);
}

void PlatformFormMouseTest::doubleClickPressesTwice()
{
    MouseForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, {30, 30});
    QCOMPARE(form.journal.count(u"picture:down"_s), 2);
    QCOMPARE(form.journal.count(u"picture:up"_s), 2);
    QCOMPARE(form.journal.filter(u"background"_s), QStringList());
}

void PlatformFormMouseTest::releaseSwallowedByModalBoxArrivesAfter()
{
    MouseForm form;
    form.picture->OnMouseDown = [&form](TObject *, TMouseButton, TShiftState, int, int) {
        form.journal << u"picture:down"_s;
        form.picture->SetVisible(false);
    };
    form.picture->OnMouseUp = [&form](TObject *, TMouseButton, TShiftState, int, int) {
        form.journal << u"picture:up"_s;
        form.picture->SetVisible(true);
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, {30, 30});

    // A box opens while the button is held, and the release goes to it.
    QDialog box;
    box.setModal(true);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, {30, 30});
    QCOMPARE(form.journal, QStringList{u"picture:down"_s});
    box.close();

    // Once the box is gone the picture hears its release and shows again,
    // and the next press on the background is the background's.
    QTRY_COMPARE(form.journal, (QStringList{u"picture:down"_s, u"picture:up"_s}));
    QVERIFY(form.picture->Visible());
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, {10, 140});
    QCOMPARE(form.journal.mid(2), (QStringList{u"background:down"_s, u"background:up"_s, u"background:click"_s}));
}

QTEST_MAIN(PlatformFormMouseTest)
#include "platform_form_mouse_test.moc"
