// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own title bar on Wayland calls QWindow::setWindowStates() straight
// from its boxes; no event comes before the request leaves. So the state is
// undone after it: a maximise once the compositor has configured the window
// for it (only then does an unmaximise reach the compositor), a minimise at
// once, by giving the window a new surface, which the compositor shows as a
// new window; a minimised message box is closed as its OK would close it.
#include "fixed_frame.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates Enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;

class FixedFrameGuard : public QObject
{
public:
    FixedFrameGuard(QWidget *window, std::function<bool(const QWidget *)> qtDrawsFrame)
        : QObject(window), window(window), qtDrawsFrame(std::move(qtDrawsFrame))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window) {
            return false;
        }
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
            watchWindowHandle();
        } else if (event->type() == QEvent::WindowStateChange && (window->windowState() & Enlarged) &&
                   qtDrawsFrame(window)) {
            QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
                if (w && (w->windowState() & Enlarged)) {
                    w->setWindowState(w->windowState() & ~Enlarged);
                }
            });
        }
        return false;
    }

private:
    void watchWindowHandle()
    {
        QWindow *handle = window->windowHandle();
        if (!handle || handle == watched) {
            return;
        }
        watched = handle;
        connect(handle, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state == Qt::WindowMinimized && qtDrawsFrame(window)) {
                QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
                    if (!w || !w->isVisible()) {
                        return;
                    }
                    // A minimised box is done with, as its OK would be.
                    if (auto *box = qobject_cast<QDialog *>(w.data())) {
                        box->done(QDialog::Accepted);
                        return;
                    }
                    QWidget *const focus = w->focusWidget();
                    w->hide();
                    w->setWindowState(Qt::WindowNoState);
                    w->show();
                    w->raise();
                    w->activateWindow();
                    if (focus) {
                        focus->setFocus(Qt::ActiveWindowFocusReason);
                    }
                });
            }
        });
    }

    QWidget *window;
    QPointer<QWindow> watched;
    std::function<bool(const QWidget *)> qtDrawsFrame;
};

} // namespace

bool QtDrawsFrameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && handle &&
           handle->frameMargins().top() > 0;
}

void GuardFixedFrame(QWidget *window, std::function<bool(const QWidget *)> qtDrawsFrame)
{
    new FixedFrameGuard(window, std::move(qtDrawsFrame));
}
