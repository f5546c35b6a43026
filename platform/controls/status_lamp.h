// SPDX-License-Identifier: GPL-3.0-or-later
// A status lamp: a small round lamp and a short text beside it on a plate of
// its own, a state the solver reads at a glance (what the competition timer's
// sound input hears). Drawn with shapes and text at the screen's own scale,
// never from a picture, so it is sharp at 125 % as at 100 %.
#pragma once

#include "platform/controls/graphic_controls.h"

class TStatusLamp : public TGraphicControl
{
    Q_OBJECT

public:
    explicit TStatusLamp(TForm *owner);

    QString Caption() const { return caption; }
    void SetCaption(const QString &value);
    // The lamp's colour when lit; an unlit lamp is an empty ring.
    TColor LampColor() const { return lampColor; }
    void SetLampColor(TColor value);
    bool Lit() const { return lit; }
    void SetLit(bool value);
    TFont *Font() { return &font; }

    // Where the lamp's centre lies, in the form's coordinates.
    QPointF LampCentre() const;
    void Paint(QPainter &painter) const override;

protected:
    // The control keeps its left edge and takes the width of its text.
    void fit() override;

private:
    void changed();

    QString caption;
    TColor lampColor = clGray;
    bool lit = false;
    TFont font;
    QFont qfont;
};
