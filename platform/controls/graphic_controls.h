// SPDX-License-Identifier: GPL-3.0-or-later
// Labels and pictures: controls without a window of their own, which the
// form draws in creation order beneath every windowed control and routes the
// mouse to.
#pragma once

#include "platform/controls/colors_fonts.h"
#include "platform/controls/handlers.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QStaticText>

#include <functional>
#include <vector>

class QPainter;
class TForm;

enum class TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};
using enum TAlignment;

// Labels and pictures: no window of their own; the form draws them in
// creation order and routes the mouse to them.
class TGraphicControl : public QObject
{
    Q_OBJECT

public:
    explicit TGraphicControl(TForm *owner);

    int Left() const { return BoundsRect().x(); }
    int Top() const { return BoundsRect().y(); }
    int Width() const { return BoundsRect().width(); }
    int Height() const { return BoundsRect().height(); }
    QRect BoundsRect() const
    {
        settle();
        return bounds;
    }
    void SetBounds(int left, int top, int width, int height);
    bool Visible() const { return visible; }
    void SetVisible(bool value);

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    TForm *Owner() const { return owner; }
    virtual void Paint(QPainter &painter) const = 0;

protected:
    void invalidate() const;
    // Marks a part of the control for painting.
    void invalidate(const QRect &part) const;
    bool fitted() const { return !fitPending; }
    void setBoundsRect(const QRect &rect);
    // A control that sizes itself to its contents measures them once, when
    // its place is next asked for or the form is about to paint, however
    // often they change before: a caption built up piece by piece, or the
    // first fits made before the window's fonts are all registered, are not
    // measured at every step.
    void fitLater();
    virtual void fit() {}
    // A change that may change what a screen reader is told of the part of
    // the window this control shows, if it shows one.
    void toldAccessibility() const;

private:
    friend class TForm;
    void settle() const;

    TForm *owner;
    QRect bounds;
    bool visible = true;
    bool fitPending = false;
    // The part of the window (TForm::AddAccessiblePart) whose name follows
    // this control's caption or visibility; -1 for none, as for the clock's
    // digits, whose every tick would otherwise reach the screen reader.
    int accessiblePart = -1;
};

class TLabel : public TGraphicControl
{
    Q_OBJECT

public:
    explicit TLabel(TForm *owner);

    QString Caption() const { return caption; }
    void SetCaption(const QString &value);
    TFont *Font() { return &font; }
    const TFont *Font() const { return &font; }
    TColor Color() const { return color; }
    void SetColor(TColor value);
    bool Transparent() const { return transparent; }
    void SetTransparent(bool value);
    TAlignment Alignment() const { return alignment; }
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return autoSize; }
    void SetAutoSize(bool value);

    // Fits an auto-sized label to its caption: a right-justified one keeps
    // its right edge, any other its left edge. The fit waits until the
    // label's place is needed.
    void AdjustBounds();
    // Resolves the face again, as after a font was registered, and re-fits.
    void RefreshFont();
    void Paint(QPainter &painter) const override;

protected:
    void fit() override;

private:
    void fontChanged();
    // Where the caption's first character cell starts, in large text.
    QPoint largeTextOrigin(const QRect &rect) const;

    QString caption;
    TFont font;
    QFont qfont;
    TColor color = clBtnFace;
    bool transparent = false;
    TAlignment alignment = taLeftJustify;
    bool autoSize = true;
    // The caption laid out once for painting, until the caption or the font
    // changes: a label painted again unchanged is not shaped again.
    mutable QStaticText laidOut;
    mutable bool laidOutStale = true;
    // The caption's width in large text, measured once until the caption
    // changes its layout or the font changes.
    mutable int largeWidth = -1;
};

// Draws a picture for the control's place in the window at a device pixel
// ratio: an image of picture_file::DeviceRect(place, ratio), or a null image
// where it cannot.
using PictureAtScale = std::function<QImage(const QRect &place, qreal ratio)>;

class TImage : public TGraphicControl
{
    Q_OBJECT

public:
    explicit TImage(TForm *owner);

    // The picture; the control takes its size. On a screen of another scale
    // than 1x the control shows what `atScale` draws for that scale, where
    // it is given and draws, and the picture blown up elsewhere.
    void SetPicture(const QImage &picture, PictureAtScale atScale = {});
    const QImage &Picture() const { return picture; }
    // What the control shows at a device pixel ratio, drawn at most once per
    // ratio: the picture itself at 1x.
    QImage PictureFor(qreal ratio) const;
    // Draws what the control shows at this ratio, if not yet drawn, so that a
    // hidden picture is ready before it is first shown.
    void Prepare(qreal ratio) const { PictureFor(ratio); }
    void Paint(QPainter &painter) const override;

private:
    QImage picture;
    PictureAtScale atScale;
    // The pictures drawn for other ratios, with the place they were drawn for.
    struct Scaled
    {
        qreal ratio;
        QRect place;
        QImage image;
    };
    mutable std::vector<Scaled> scaled;
};

// What a left click on a control does: its press, its release and its click,
// each run as an event handler.
void ClickGraphicControl(TGraphicControl *control);
