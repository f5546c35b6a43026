// SPDX-License-Identifier: GPL-3.0-or-later
// The application object and the modal boxes on Qt.
#include "forms.h"

#include "x11_keyboard.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {
TApplication theApplication;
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
    QMessageBox dialog(box.error ? QMessageBox::Critical : QMessageBox::NoIcon, box.caption, box.text, QMessageBox::Ok,
                       mainForm);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setDefaultButton(QMessageBox::Ok);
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
