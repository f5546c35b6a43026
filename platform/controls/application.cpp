// SPDX-License-Identifier: GPL-3.0-or-later
// The application object and the modal boxes on Qt.
#include "platform/controls/application.h"

#include "platform/controls/fixed_frame.h"
#include "platform/controls/form.h"
#include "platform/input/x11_keyboard.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

TApplication theApplication;

// A window frame sets the title between its boxes: a menu or icon on one
// side, up to three boxes on the other, the title centred. A box no wider
// than its text has "kronolux" cut to "kro…" there, or to "…". It is made
// wide enough for the title in a frame's larger, bold face, with room for
// three boxes on either side.
constexpr int FrameBoxesWidth = 96;

void makeRoomForTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid) {
        return;
    }
    QFont titleFont = box.font();
    titleFont.setBold(true);
    if (titleFont.pixelSize() > 0) {
        titleFont.setPixelSize(titleFont.pixelSize() * 5 / 4);
    } else {
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    }
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 2 * FrameBoxesWidth;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A message box that opens centred over its window. Qt's own placement
// guesses the frame (ten pixels a side, forty on top) where it sees one with
// no side borders, as GNOME draws them, and so puts the box ten pixels to the
// left of the centre and forty above it. This one centres its client area on
// the window's once it has its final size, before it is first shown: the
// title bars above the two are alike, so the frames are centred too.
class CentredMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        const QWidget *over = parentWidget() ? parentWidget()->window() : nullptr;
        if (!over || !over->isVisible()) {
            return;
        }
        QRect place(QPoint(), size());
        place.moveCenter(over->geometry().center());
        if (const QScreen *screen = over->screen()) {
            const QRect area = screen->availableGeometry();
            place.moveRight(std::min(place.right(), area.right()));
            place.moveBottom(std::min(place.bottom(), area.bottom()));
            place.moveLeft(std::max(place.left(), area.left()));
            place.moveTop(std::max(place.top(), area.top()));
        }
        setGeometry(place);
    }
};

} // namespace

TApplication *Application = &theApplication;

TApplication::~TApplication()
{
    // Forms still here mean that the process is ending without Run() having
    // returned: Qt calls exit() when the connection to the display breaks
    // (the X server ended, the connection was killed). The QApplication on
    // main()'s stack is then never destroyed, and destroying a window would
    // talk to a display that is gone. The process's end frees their memory.
    for (std::unique_ptr<TForm> &form : forms) {
        static_cast<void>(form.release());
    }
}

void TApplication::Initialize()
{
    EnableDetectableAutoRepeat();
}

int TApplication::Run()
{
    if (!mainForm) {
        return 0;
    }
    QApplication::setQuitOnLastWindowClosed(true);
    mainForm->Show();
    const int result = QApplication::exec();
    // The forms and their controls go before the application does.
    mainForm = nullptr;
    forms.clear();
    return result;
}

QString TApplication::Title() const
{
    if (!title.isEmpty()) {
        return title;
    }
    const QString name = QFileInfo(ParamStr(0)).completeBaseName();
    return name.left(1) + name.mid(1).toLower();
}

void TApplication::ShowException(const Exception &error)
{
    // Ticks go on under an error box: a timer's handler that fails at every
    // tick would otherwise stack one box per tick. While one is open, the
    // errors raised under it are not shown again.
    if (openErrorBoxes > 0) {
        return;
    }
    QString text = error.Message;
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) {
        text += QLatin1Char('.');
    }
    ShowMessageBox({Title(), text, true});
}

void TApplication::ShowMessageBox(const MessageBoxRecord &box)
{
    // An observer stands for the box while it runs.
    ++openBoxes;
    openErrorBoxes += box.error ? 1 : 0;
    const auto closed = qScopeGuard([this, &box] {
        --openBoxes;
        openErrorBoxes -= box.error ? 1 : 0;
    });
    if (messageBoxObserver) {
        messageBoxObserver(box);
        return;
    }
    // The window that has the keys now gets them back when the box closes:
    // the main form, or a box beneath this one that is still open.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    // The box opens centred over the main form (or, with none, over the
    // window in front), and the desktop keeps it in front of that window.
    QWidget *const over = mainForm ? mainForm : previous.data();
    CentredMessageBox dialog(box.error ? QMessageBox::Critical : QMessageBox::NoIcon, box.caption, box.text,
                             QMessageBox::Ok, over ? over->window() : nullptr);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setDefaultButton(QMessageBox::Ok);
    makeRoomForTitle(dialog);
    GuardFixedFrame(&dialog);
    // Take the keyboard as soon as the box is up, even where no window
    // manager hands it over.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.activateWindow();
        dialog.raise();
        if (QAbstractButton *ok = dialog.button(QMessageBox::Ok)) {
            ok->setFocus(Qt::ActiveWindowFocusReason);
        }
    });
    dialog.exec();
    QWidget *const next = previous && previous->isVisible() ? previous.data() : mainForm;
    if (next && next->isVisible()) {
        next->activateWindow();
    }
}

void ShowMessage(const QString &text)
{
    Application->ShowMessageBox({Application->Title(), text, false});
}
