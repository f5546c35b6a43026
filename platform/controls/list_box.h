// SPDX-License-Identifier: GPL-3.0-or-later
// The list box and its entries.
#pragma once

#include "platform/controls/windowed_controls.h"

#include <QAbstractScrollArea>
#include <QStringList>

#include <functional>

// A list of texts the way the program uses it: add at the end, count, read
// by index, clear.
class TListBox;
// The entries of a list box.
class TStrings
{
public:
    explicit TStrings(TListBox *list) : list(list) {}
    void Add(const QString &text);
    int Count() const { return int(texts.size()); }
    // The entry at index; an index outside the list raises an error.
    QString Strings(int index) const;
    void Clear();

private:
    friend class TListBox;
    TListBox *list;
    QStringList texts;
};

// A list of one-line entries in rows of one height, one of them selected.
// It scrolls by whole rows and draws only the rows in view, so adding an
// entry and selecting it costs the same with ten entries or a hundred
// thousand. Qt's QListView and QListWidget, even with uniform item sizes,
// lay out every row again when one is added: a whole solve with 100,000
// entries in the list took about 52 million instructions on either of them
// against 4.2 million on this one (accept_bench under callgrind).
class TListBox : public QAbstractScrollArea, public TWinControl
{
    Q_OBJECT

public:
    explicit TListBox(TForm *owner);

    TStrings *Items() { return &items; }
    void Clear() { items.Clear(); }
    int ItemIndex() const { return itemIndex; }
    // Selects the entry and scrolls it into view; an index outside the list
    // clears the selection.
    void SetItemIndex(int index);
    void SetColor(TColor value);
    void SetItemHeight(int value);
    int ItemHeight() const { return itemHeight; }
    // The first row in view, and where a row lies on the viewport.
    int TopIndex() const;
    QRect ItemRect(int index) const;

    // How an entry is read out to a screen reader; the entry as it is shown
    // where it is not set.
    std::function<QString(const QString &)> SpokenForm;
    QString SpokenEntry(int index) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TStrings;
    void itemsChanged();
    int visibleRows() const;
    void updateScrollRange();
    void scrollTo(int index);
    int rowAt(int y) const;
    void selectRowAt(int y);
    void paintFocusMark(QPainter &painter) const;

    TStrings items{this};
    int itemIndex = -1;
    int itemHeight = 16;
};
