// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own title bar on Wayland calls QWindow::setWindowStates() straight
// from its boxes; no event comes before the request leaves. So the state is
// undone after it: a maximise once the compositor has configured the window
// for it (only then does an unmaximise reach the compositor), a minimise at
// once, by giving the window a new surface, which the compositor shows as a
// new window; a minimised message box is closed as its OK would close it.
// Between the two, the window takes the size that the compositor gave the
// maximised state: a strict compositor (weston) ends the program if a frame
// of any other size is drawn while the window is maximised.
#include "platform/controls/fixed_frame.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>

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
        } else if (event->type() == QEvent::Resize) {
            restoreSizeLimits();
        } else if (event->type() == QEvent::LayoutRequest && limits) {
            // A message box fixes its size again on a layout request, as its
            // text is laid out at the new width: held until the limits are
            // back, or it would shrink while it is still maximised.
            layoutHeld = true;
            return true;
        } else if (event->type() == QEvent::WindowStateChange) {
            if ((window->windowState() & Enlarged) && qtDrawsFrame(window)) {
                QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
                    if (w && (w->windowState() & Enlarged)) {
                        w->setWindowState(w->windowState() & ~Enlarged);
                    }
                });
            }
            noticeMinimised();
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
        connect(handle, &QWindow::windowStateChanged, this, &FixedFrameGuard::noticeMinimised);
        connect(handle, &QWindow::windowStateChanged, this, &FixedFrameGuard::noticeEnlarging);
    }

    // Qt's title bar signals a maximise as it asks the compositor for it,
    // before the compositor's answer is applied: the window's size limits
    // are lifted then, so that the window takes the maximised size the
    // compositor configures instead of keeping its own.
    void noticeEnlarging()
    {
        if (limits || !watched || !(watched->windowStates() & Enlarged) || !qtDrawsFrame(window)) {
            return;
        }
        limits = SizeLimits{window->size(), window->minimumSize(), window->maximumSize()};
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    // The limits come back once the window has been given its own size
    // again in its normal state: only then has the compositor answered the
    // unmaximise, and no frame of the maximised state is drawn any more.
    // (Put back earlier, they would shrink the window while it is still
    // maximised.) A window whose request was never answered gets them back
    // when it is asked for its normal state.
    void restoreSizeLimits()
    {
        if (!limits || !watched || (watched->windowStates() & Enlarged) || window->size() != limits->size) {
            return;
        }
        const SizeLimits kept = *limits;
        limits.reset();
        window->setMinimumSize(kept.minimum);
        window->setMaximumSize(kept.maximum);
        if (layoutHeld) {
            layoutHeld = false;
            QCoreApplication::postEvent(window, new QEvent(QEvent::LayoutRequest));
        }
    }

    // Qt tells of a minimise by a signal when the request is made, and
    // Qt 6.4 signals again when the platform reports the state back (the
    // widget hears of it only then); later Qt signals once. Either notice
    // asks for one restore. On weston, Qt 6.4 reports the state back without
    // the minimise (the compositor tells of no such state) before the
    // restore runs, while the compositor keeps the window hidden: the
    // restore goes by the notice, not by the state it then finds.
    void noticeMinimised()
    {
        restoreSizeLimits();
        if (restorePending || !watched || !(watched->windowStates() & Qt::WindowMinimized) || !qtDrawsFrame(window)) {
            return;
        }
        restorePending = true;
        QTimer::singleShot(0, this, &FixedFrameGuard::restoreMinimised);
    }

    void restoreMinimised()
    {
        restorePending = false;
        if (!window->isVisible() || !watched) {
            return;
        }
        // A minimised box is done with, as its OK would be.
        if (auto *box = qobject_cast<QDialog *>(window)) {
            box->done(QDialog::Accepted);
            return;
        }
        // The state is put back on the window itself as well as on the
        // widget: until the platform reports the minimise, the widget still
        // holds its normal state and would take the request for no change.
        // The window keeps its focus control over the new surface, and Qt
        // gives it the keys when the window is active again.
        window->hide();
        watched->setWindowStates(Qt::WindowNoState);
        window->setWindowState(Qt::WindowNoState);
        window->show();
        window->raise();
        window->activateWindow();
    }

    struct SizeLimits
    {
        QSize size;
        QSize minimum;
        QSize maximum;
    };

    QWidget *window;
    QPointer<QWindow> watched;
    // The window's size and limits while they are lifted for a maximise.
    std::optional<SizeLimits> limits;
    bool layoutHeld = false;
    std::function<bool(const QWidget *)> qtDrawsFrame;
    bool restorePending = false;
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
