// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed controls' common part, buttons (which hand their keys to the
// program's handlers), the combo box and panels.
#include "platform/controls/windowed_controls.h"

#include "platform/controls/form.h"
#include "platform/input/key_codes.h"
#include "platform/input/key_moment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

// ---- windowed controls ----

namespace {

// Relative luminance of a colour, as contrast ratios are reckoned.
double luminance(const QColor &colour)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// Tells the controls when the desktop's colours change (a theme switched
// while the program runs). The application hears of it, whatever palettes its
// widgets have set; one watcher serves them all, and forgets a control once
// it is gone.
class DesktopColoursFollowers final : public QObject
{
public:
    static void Follow(QWidget *widget, std::function<void()> follow)
    {
        static QPointer<DesktopColoursFollowers> followers;
        if (!followers) {
            followers = new DesktopColoursFollowers(QCoreApplication::instance());
        }
        followers->controls.emplace_back(widget, std::move(follow));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::ApplicationPaletteChange) {
            std::erase_if(controls, [](const auto &control) { return control.first.isNull(); });
            for (const auto &control : controls) {
                control.second();
            }
        }
        return false;
    }

private:
    explicit DesktopColoursFollowers(QObject *application) : QObject(application)
    {
        application->installEventFilter(this);
    }

    std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> controls;
};

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void KeepButtonFaceReadable(QPalette &palette)
{
    // The control's text keeps its own colour; a face in the desktop's
    // colours (a dark theme's grey under black text) that would leave the
    // text or a drop-down arrow hard to read is made light, or dark under
    // light text.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = palette.color(group, QPalette::ButtonText);
        if (ContrastRatio(text, palette.color(group, QPalette::Button)) < 4.5) {
            palette.setColor(group, QPalette::Button,
                             luminance(text) < 0.18 ? QColor(240, 240, 240) : QColor(40, 40, 40));
        }
    }
}

TWinControl::TWinControl(QWidget *self) : self(self)
{
    DesktopColoursFollowers::Follow(self, [this] {
        if (textColour || background) {
            applyColours();
        }
    });
}

void TWinControl::SetTabStop(bool value)
{
    tabStop = value;
    self->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::applyFont()
{
    self->setFont(font.ToQFont());
    textColour = font.Color();
    applyColours();
}

void TWinControl::applyColours()
{
    QPalette palette = QApplication::palette(self);
    if (textColour) {
        palette.setColor(QPalette::WindowText, ToQColor(*textColour));
        palette.setColor(QPalette::ButtonText, ToQColor(*textColour));
        palette.setColor(QPalette::Text, ToQColor(*textColour));
    }
    if (background) {
        palette.setColor(QPalette::Base, ToQColor(*background));
        palette.setColor(QPalette::Window, ToQColor(*background));
    }
    KeepButtonFaceReadable(palette);
    if (palette != self->palette()) {
        self->setPalette(palette);
    }
}

void TWinControl::prepareWindowed(QWidget *widget)
{
    // A windowed control takes the mouse presses that land on it; they never
    // fall through to the pictures beneath.
    widget->setAttribute(Qt::WA_NoMousePropagation);
}

void TWinControl::setBackground(TColor color)
{
    if (background == color) {
        return;
    }
    background = color;
    applyColours();
}

TButton::TButton(TForm *owner) : QPushButton(owner), TWinControl(this)
{
    prepareWindowed(this);
    // A focused button is pressed by Enter as well as by Space.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick) {
            Dispatch([this] { OnClick(this); });
        }
    });
}

void TButton::SetCaption(const QString &value)
{
    if (caption == value) {
        return;
    }
    caption = value;
    // Qt's text names a button that has no name of its own; a named one's
    // is left as it is, and only the caption drawn changes.
    if (accessibleName().isEmpty()) {
        setText(value);
    } else {
        update();
    }
}

void TButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = caption;
    painter.drawControl(QStyle::CE_PushButton, option);
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    const HandledKeyScope moment(event);
    WORD key = VirtualKeyOf(*event);
    if (OnKeyDown) {
        Dispatch([&] { OnKeyDown(this, key, ShiftStateOf(event->modifiers())); });
    }
    QPushButton::keyPressEvent(event);
}

void TButton::keyReleaseEvent(QKeyEvent *event)
{
    const HandledKeyScope moment(event);
    // The keyboard's auto-repeat is a run of key-downs; a release that only
    // stands between two repeats is no release.
    if (!event->isAutoRepeat() && OnKeyUp) {
        WORD key = VirtualKeyOf(*event);
        Dispatch([&] { OnKeyUp(this, key, ShiftStateOf(event->modifiers())); });
    }
    QPushButton::keyReleaseEvent(event);
}

TComboBox::TComboBox(TForm *owner) : QComboBox(owner), TWinControl(this)
{
    prepareWindowed(this);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void TComboBox::SetColor(TColor value)
{
    setBackground(value);
}

TPanel::TPanel(TForm *owner) : QWidget(owner), TWinControl(this)
{
    prepareWindowed(this);
    SetTabStop(false);
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetColor(TColor value)
{
    if (color != value) {
        color = value;
        update();
    }
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, ToQColor(color));
    // Raised bevel: light top and left, shadow bottom and right, each a whole
    // pixel of the window, so that at any scale they cover the panel's edge
    // rows and columns to the last device pixel.
    const QColor light(255, 255, 255);
    const QColor shadow(128, 128, 128);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shadow);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), shadow);
}
