// SPDX-License-Identifier: GPL-3.0-or-later
// Small forms for the tests of the window layer: pictures, labels and
// panels placed in code, a form that counts its paints, message boxes
// recorded instead of shown, and a key sent straight to a widget. Each test
// builds a form of its own from them, so only the window layer is linked.
#pragma once

#include "platform/controls/application.h"
#include "widget_helpers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTest>

using namespace Qt::StringLiterals;

inline const QString TestFace = u"DejaVu Sans"_s;

inline QImage solidPicture(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

inline TImage *addPicture(TForm *form, const QString &name, QRect bounds, QColor colour)
{
    auto *picture = new TImage(form);
    picture->setObjectName(name);
    picture->SetBounds(bounds.left(), bounds.top(), 0, 0);
    picture->SetPicture(solidPicture(bounds.size(), colour));
    return picture;
}

// A label of fixed size, so that its rectangle is known whatever the font.
inline TLabel *addLabel(TForm *form, const QString &name, QRect bounds, const QString &caption)
{
    auto *label = new TLabel(form);
    label->setObjectName(name);
    label->SetAutoSize(false);
    label->SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    label->Font()->Assign(TestFace, 20, 0, clBlack);
    label->SetCaption(caption);
    return label;
}

inline TPanel *addPanel(TForm *form, QRect bounds, TColor colour)
{
    auto *panel = new TPanel(form);
    panel->SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    panel->SetColor(colour);
    return panel;
}

using widget_helpers::sendKey;

// A form that notes which parts of it were repainted.
class PaintCountingForm : public TForm
{
public:
    int paints = 0;
    QRegion painted;

    void forget()
    {
        paints = 0;
        painted = QRegion();
    }

    // Shows the form, lets its first paints happen and forgets them.
    bool showAndForgetFirstPaints()
    {
        show();
        if (!QTest::qWaitForWindowExposed(this) || !QTest::qWaitFor([this] { return paints > 0; })) {
            return false;
        }
        QCoreApplication::processEvents();
        forget();
        return true;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        painted += event->region();
        TForm::paintEvent(event);
    }
};

// Message boxes go to a list instead of the screen while it lives.
class RecordedBoxes
{
public:
    RecordedBoxes()
    {
        Application->SetMessageBoxObserver([this](const MessageBoxRecord &box) { boxes.append(box); });
    }
    ~RecordedBoxes() { Application->SetMessageBoxObserver({}); }
    RecordedBoxes(const RecordedBoxes &) = delete;
    RecordedBoxes &operator=(const RecordedBoxes &) = delete;

    QList<MessageBoxRecord> boxes;
};

Q_DECLARE_METATYPE(TAlignment)
