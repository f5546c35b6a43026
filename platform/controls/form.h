// SPDX-License-Identifier: GPL-3.0-or-later
// The program's window, TForm: it sizes itself to its controls, paints its
// graphic controls and routes the mouse to them.
#pragma once

#include "platform/controls/accessibility_hooks.h"
#include "platform/controls/colors_fonts.h"
#include "platform/controls/graphic_controls.h"
#include "platform/controls/handlers.h"

#include <QWidget>

#include <initializer_list>
#include <vector>

// Where a window of `size` goes to lie centred on `area` (a monitor's
// geometry): never left of or above it.
QPoint CentredOn(const QRect &area, QSize size);

// The program's window: a fixed-size dialog frame sized to its controls,
// centred on the primary monitor when first shown.
class TForm : public QWidget
{
    Q_OBJECT

public:
    explicit TForm(QWidget *parent = nullptr);
    // The painted parts go first, so that nothing reads one (a screen reader,
    // or Qt as it drops their interfaces) while the form's controls go.
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &value);
    TColor Color() const { return color; }
    void SetColor(TColor value) { color = value; }
    TFont *Font() { return &formFont; }

    TNotifyEvent OnShow;

    // Runs OnShow, centres the window, shows and activates it, and puts the
    // focus on the first tab stop.
    void Show();

    // Sizes the client area to the controls as they were placed (before any
    // label fits itself to its caption) and links the tab stops in tab
    // order; called once the controls are made.
    void FinishLayout();

    const std::vector<TGraphicControl *> &GraphicControls() const { return graphics; }
    // The topmost visible graphic control under a point of the client area.
    TGraphicControl *GraphicControlAt(QPoint point) const;

    // A part of the window that a screen reader is to find among the form's
    // children, after its windowed controls; a change of a source control's
    // caption or visibility may change the part's name. Returns its index.
    int AddAccessiblePart(AccessiblePart part, std::initializer_list<TGraphicControl *> sources = {});
    const std::vector<AccessiblePart> &AccessibleParts() const { return accessibleParts; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class TGraphicControl;
    void addGraphic(TGraphicControl *control) { graphics.push_back(control); }
    void deliverRelease(TGraphicControl *control, Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers modifiers,
                        Qt::MouseButtons stillHeld);
    void releaseLostButtons();

    std::vector<TGraphicControl *> graphics;
    std::vector<AccessiblePart> accessibleParts;
    std::vector<int> captionParts;
    // The control that took the last press; it hears every release until
    // all buttons are up.
    TGraphicControl *captured = nullptr;
    Qt::MouseButtons held;
    bool clickArmed = false;
    TColor color = clBtnFace;
    TFont formFont;
    // The device pixel ratio for which every picture has been drawn.
    qreal preparedRatio = 1.0;
};
