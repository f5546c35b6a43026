// SPDX-License-Identifier: GPL-3.0-or-later
// Windowed controls: widgets of their own that lie above every graphic
// control, take the focus in tab order and the mouse presses that land on
// them. The list box, the largest of them, has a file of its own.
#pragma once

#include "platform/controls/colors_fonts.h"
#include "platform/controls/handlers.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

#include <optional>

class QKeyEvent;
class QPalette;
class TForm;

// The contrast ratio of two colours, from 1 (alike) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// Makes the face of a button (and of a combo box's drop-down button) light,
// or dark under light text, where the desktop's colours would leave its text
// or arrow below 4.5:1 against it; a readable face is left as it is.
void KeepButtonFaceReadable(QPalette &palette);

// What every windowed control has beside its widget: place, visibility and
// its place in the tab order.
class TWinControl
{
public:
    explicit TWinControl(QWidget *self);
    virtual ~TWinControl() = default;

    int Left() const { return self->x(); }
    int Top() const { return self->y(); }
    int Width() const { return self->width(); }
    int Height() const { return self->height(); }
    void SetBounds(int left, int top, int width, int height) { self->setGeometry(left, top, width, height); }
    bool Visible() const { return !self->isHidden(); }
    void SetVisible(bool value) { self->setVisible(value); }
    int TabOrder() const { return tabOrder; }
    void SetTabOrder(int value) { tabOrder = value; }
    bool TabStop() const { return tabStop; }
    void SetTabStop(bool value);
    void SetFocus() { self->setFocus(Qt::OtherFocusReason); }
    bool Focused() const { return self->hasFocus(); }
    TFont *Font() { return &font; }
    QWidget *Widget() const { return self; }

protected:
    void applyFont();
    // The desktop's colours, with the text and background colours this
    // control sets over them; again whenever the desktop's colours change.
    void applyColours();
    // A windowed control takes the mouse presses that land on it.
    static void prepareWindowed(QWidget *widget);
    // The colour behind the text; setting the colour it has does nothing.
    void setBackground(TColor color);

private:
    QWidget *self;
    int tabOrder = 0;
    bool tabStop = true;
    std::optional<TColor> background;
    std::optional<TColor> textColour;
    TFont font{[this] { applyFont(); }};
};

class TButton : public QPushButton, public TWinControl
{
    Q_OBJECT

public:
    explicit TButton(TForm *owner);

    QString Caption() const { return caption; }
    void SetCaption(const QString &value);

    TNotifyEvent OnClick;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The caption drawn. A button given a name for screen readers (the
    // stopwatch, whose caption goes START, END, ACCEPT as the focused
    // control) keeps its caption from Qt's text: Qt tells every change of
    // that text as a new name of the button, and Orca 48 then reads the
    // focused button again, "Stopwatch button", at each start and stop.
    QString caption;
};

class TComboBox : public QComboBox, public TWinControl
{
    Q_OBJECT

public:
    explicit TComboBox(TForm *owner);
    void SetColor(TColor value);
};

// A flat coloured window with a raised one-pixel bevel.
class TPanel : public QWidget, public TWinControl
{
    Q_OBJECT

public:
    explicit TPanel(TForm *owner);
    TColor Color() const { return color; }
    void SetColor(TColor value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor color = clBtnFace;
};
