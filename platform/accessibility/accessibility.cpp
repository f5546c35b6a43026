// SPDX-License-Identifier: GPL-3.0-or-later
// The interfaces through which Qt's accessibility bridge (AT-SPI on Linux)
// shows a form to a screen reader: the form with its windowed controls and
// its painted parts, and the list box with one item per entry. Qt makes an
// interface only when something asks for it, and raises events only while an
// assistive technology is active, so none of this runs without one.
#include "platform/accessibility/accessibility.h"

#include "platform/controls/application.h"
#include "platform/controls/form.h"
#include "platform/controls/list_box.h"
#include "platform/controls/windowed_controls.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

void Tell(QAccessibleInterface *iface, QAccessible::Event type)
{
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
}

// A box of the program's, or any application-modal window, keeps the mouse
// from the form.
bool ModalBoxOpen()
{
    return Application->OpenBoxes() > 0 || QApplication::activeModalWidget();
}

// The interface of an object with no children and no QObject of its own: a
// painted part, an entry of a list, the spoken notification.
class LeafAccessible : public QAccessibleInterface
{
public:
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}
};

// One painted part of a form: a text, a heading's value or a picture button.
class PartAccessible : public LeafAccessible, public QAccessibleActionInterface
{
public:
    PartAccessible(TForm *form, int index) : form(form), index(index) {}

    bool isValid() const override { return form && index < int(form->AccessibleParts().size()); }
    QWindow *window() const override { return form ? form->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(form.data()); }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name) {
            return QString();
        }
        return part().name();
    }

    QRect rect() const override
    {
        if (!isValid()) {
            return QRect();
        }
        const QRect local = part().bounds();
        return local.isEmpty() ? QRect() : QRect(form->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return isValid() ? part().role : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        if (part().bounds().isEmpty() || !form->isVisible()) {
            state.invisible = true;
        }
        state.readOnly = part().role == QAccessible::StaticText;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && isValid() && part().press) {
            return static_cast<QAccessibleActionInterface *>(this);
        }
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // The press acts as a click would: from the event loop once the screen
    // reader's call has returned (a box that the press opens runs its own
    // loop, which the screen reader's call would wait on), and only where a
    // click could reach the form, not under a modal box.
    void doAction(const QString &action) override
    {
        if (action != pressAction() || !isValid() || !part().press) {
            return;
        }
        QMetaObject::invokeMethod(
            form.data(),
            [form = form, index = index] {
                if (!form || index >= int(form->AccessibleParts().size()) || ModalBoxOpen()) {
                    return;
                }
                const std::function<void()> press = form->AccessibleParts().at(index).press;
                if (press) {
                    press();
                }
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // The name last told to the screen reader, so that a change of a source
    // control that leaves the name as it was tells it nothing.
    QString toldName;

private:
    const AccessiblePart &part() const { return form->AccessibleParts().at(index); }

    QPointer<TForm> form;
    int index;
};

// Windowed controls that are pure decoration (the yellow strips) stay out.
bool Exposed(QWidget *child)
{
    return !child->isWindow() && !child->isHidden() && !qobject_cast<TPanel *>(child);
}

class FormAccessible;

// The last message spoken, as a notification of the form.
class NotificationAccessible : public LeafAccessible
{
public:
    explicit NotificationAccessible(const FormAccessible *form) : form(form) {}

    bool isValid() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = text(QAccessible::Name).isEmpty();
        state.readOnly = true;
        return state;
    }

private:
    const FormAccessible *form;
};

// The form: its exposed windowed controls, then its painted parts and last
// the notification of the moments spoken.
class FormAccessible : public QAccessibleWidget
{
public:
    explicit FormAccessible(TForm *form) : QAccessibleWidget(form, QAccessible::Window), key(form)
    {
        made()[key] = this;
    }
    ~FormAccessible() override
    {
        made().erase(key);
        ForgetParts();
        if (notificationId) {
            QAccessible::deleteAccessibleInterface(notificationId);
        }
    }

    // The form's interface if one was made, without making one.
    static FormAccessible *Of(const TForm *form)
    {
        const auto found = made().find(form);
        return found != made().end() ? found->second : nullptr;
    }

    // The painted parts' interfaces go; the form no longer has its parts.
    void ForgetParts()
    {
        for (const QAccessible::Id id : std::exchange(partIds, {})) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return int(windowed().size() + form()->AccessibleParts().size()) + 1; }
    QAccessibleInterface *child(int index) const override
    {
        const auto widgets = windowed();
        if (index < 0) {
            return nullptr;
        }
        if (index < int(widgets.size())) {
            return QAccessible::queryAccessibleInterface(widgets[index]);
        }
        if (index == int(widgets.size() + form()->AccessibleParts().size())) {
            return notification();
        }
        return Part(index - int(widgets.size()));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child) {
            return -1;
        }
        const auto widgets = windowed();
        for (size_t i = 0; i < widgets.size(); ++i) {
            if (child->object() == widgets[i]) {
                return int(i);
            }
        }
        for (size_t i = 0; i < partIds.size(); ++i) {
            if (QAccessible::accessibleInterface(partIds[i]) == child) {
                return int(widgets.size() + i);
            }
        }
        if (notificationId && QAccessible::accessibleInterface(notificationId) == child) {
            return int(widgets.size() + form()->AccessibleParts().size());
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Windowed controls lie above every painted part; the latest made of
        // each kind on top.
        const int widgets = int(windowed().size());
        const int parts = int(form()->AccessibleParts().size());
        for (const auto &[first, last] : {std::pair{0, widgets}, std::pair{widgets, widgets + parts}}) {
            for (int i = last - 1; i >= first; --i) {
                QAccessibleInterface *candidate = child(i);
                if (candidate && candidate->rect().contains(x, y)) {
                    return candidate;
                }
            }
        }
        return nullptr;
    }

    // The message is spoken wherever the focus is. From Qt 6.8 on it is an
    // announcement, which Orca 48 speaks as it is. Qt 6.4 has none: there
    // the notification shows, which Orca presents with its role's name
    // ("notification Ready"). (Qt 6.4's bridge sends a changed name or
    // description without its text, and Orca then says nothing.)
    void Announce(const QString &message)
    {
        announcement = message;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QAccessibleAnnouncementEvent event(form(), message);
        QAccessible::updateAccessibility(&event);
#else
        Tell(notification(), QAccessible::ObjectShow);
#endif
    }

    // A change waits for the end of the event, so that a part whose
    // controls change several times in one event (the scramble is drawn
    // turn by turn) is told once, as it ends up.
    void Changed(int index)
    {
        pending.insert(index);
        if (pending.size() == 1) {
            QMetaObject::invokeMethod(
                form(),
                [form = QPointer<TForm>(form())] {
                    auto *self =
                        form ? dynamic_cast<FormAccessible *>(QAccessible::queryAccessibleInterface(form)) : nullptr;
                    if (self) {
                        self->tellChanges();
                    }
                },
                Qt::QueuedConnection);
        }
    }

    PartAccessible *Part(int index) const
    {
        if (index < 0 || index >= int(form()->AccessibleParts().size())) {
            return nullptr;
        }
        while (int(partIds.size()) <= index) {
            auto *part = new PartAccessible(form(), int(partIds.size()));
            // Whoever asks next reads the name as it is now: only a later
            // change is news.
            part->toldName = part->text(QAccessible::Name);
            partIds.push_back(QAccessible::registerAccessibleInterface(part));
        }
        return static_cast<PartAccessible *>(QAccessible::accessibleInterface(partIds[index]));
    }

private:
    void tellChanges()
    {
        const std::set<int> parts = std::exchange(pending, {});
        if (!QAccessible::isActive()) {
            return;
        }
        for (const int index : parts) {
            PartAccessible *iface = Part(index);
            const QString name = iface ? iface->text(QAccessible::Name) : QString();
            if (iface && name != iface->toldName) {
                iface->toldName = name;
                Tell(iface, QAccessible::NameChanged);
            }
        }
    }

    static std::map<const TForm *, FormAccessible *> &made()
    {
        static std::map<const TForm *, FormAccessible *> interfaces;
        return interfaces;
    }

    TForm *form() const
    {
        return static_cast<TForm *>(widget());
    }
    std::vector<QWidget *> windowed() const
    {
        std::vector<QWidget *> widgets;
        const auto children = form()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (Exposed(child)) {
                widgets.push_back(child);
            }
        }
        return widgets;
    }

    QAccessibleInterface *notification() const
    {
        if (!notificationId) {
            notificationId = QAccessible::registerAccessibleInterface(new NotificationAccessible(this));
        }
        return QAccessible::accessibleInterface(notificationId);
    }

    const TForm *key;
    mutable std::vector<QAccessible::Id> partIds;
    std::set<int> pending;
    mutable QAccessible::Id notificationId = 0;

public:
    // The last message spoken; empty until the first.
    QString announcement;
};

bool NotificationAccessible::isValid() const
{
    return form->isValid();
}

QAccessibleInterface *NotificationAccessible::parent() const
{
    return const_cast<FormAccessible *>(form);
}

QWindow *NotificationAccessible::window() const
{
    return form->window();
}

QString NotificationAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? form->announcement : QString();
}

QRect NotificationAccessible::rect() const
{
    // A strip along the window's top edge, where the title is.
    const QRect window = form->rect();
    return text(QAccessible::Name).isEmpty() ? QRect() : QRect(window.topLeft(), QSize(window.width(), 1));
}

// One entry of a list box, known by its place in the list.
class ListItemAccessible : public LeafAccessible
{
public:
    ListItemAccessible(TListBox *list, int index) : list(list), index(index) {}

    bool isValid() const override { return list && index < list->Items()->Count(); }
    QWindow *window() const override { return list ? list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(list.data()); }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name) {
            return QString();
        }
        return list->SpokenEntry(index);
    }
    QRect rect() const override
    {
        if (!isValid()) {
            return QRect();
        }
        const QRect row = list->ItemRect(index) & list->viewport()->rect();
        if (row.isEmpty()) {
            return QRect();
        }
        return QRect(list->viewport()->mapToGlobal(row.topLeft()), row.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        const bool selected = list->ItemIndex() == index;
        state.selectable = true;
        state.selected = selected;
        state.focusable = true;
        state.focused = selected && list->hasFocus();
        state.readOnly = true;
        if (rect().isEmpty()) {
            state.offscreen = true;
        }
        return state;
    }

private:
    QPointer<TListBox> list;
    int index;
};

// A list box: one item per entry, made when first asked for. A list of
// thousands of entries makes interfaces only for the rows a screen reader
// visits, and for the selected entry while the list has the focus.
class ListBoxAccessible : public QAccessibleWidget
{
public:
    explicit ListBoxAccessible(TListBox *list) : QAccessibleWidget(list, QAccessible::List) {}
    // The list is being destroyed: its entries are gone already, and a screen
    // reader learns of the list's end from Qt.
    ~ListBoxAccessible() override { Forget(false); }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) {
            text = list()->accessibleName();
        }
        return text;
    }
    int childCount() const override { return list()->Items()->Count(); }
    QAccessibleInterface *child(int index) const override { return Item(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (const auto &[index, id] : items) {
            if (QAccessible::accessibleInterface(id) == child) {
                return index;
            }
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!list()->viewport()->rect().contains(local)) {
            return nullptr;
        }
        const int row = list()->TopIndex() + local.y() / list()->ItemHeight();
        return Item(row);
    }
    QAccessibleInterface *focusChild() const override
    {
        return list()->hasFocus() ? Item(list()->ItemIndex()) : nullptr;
    }

    ListItemAccessible *Item(int index) const
    {
        if (index < 0 || index >= list()->Items()->Count()) {
            return nullptr;
        }
        const auto found = items.find(index);
        if (found != items.end()) {
            return static_cast<ListItemAccessible *>(QAccessible::accessibleInterface(found->second));
        }
        auto *item = new ListItemAccessible(list(), index);
        items.emplace(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    // The entries are gone, and the items made for them with them. The
    // screen reader hears it once, of the list, as of any list of Qt's own,
    // rather than once per entry a reader visited.
    void Forget(bool tell = true)
    {
        for (const auto &[index, id] : items) {
            QAccessible::deleteAccessibleInterface(id);
        }
        items.clear();
        if (tell) {
            QAccessibleTableModelChangeEvent reset(list(), QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&reset);
        }
    }

private:
    TListBox *list() const { return static_cast<TListBox *>(widget()); }

    mutable std::map<int, QAccessible::Id> items;
};

QAccessibleInterface *MakeInterface(const QString &, QObject *object)
{
    if (auto *form = qobject_cast<TForm *>(object)) {
        return new FormAccessible(form);
    }
    if (auto *list = qobject_cast<TListBox *>(object)) {
        return new ListBoxAccessible(list);
    }
    return nullptr;
}

ListBoxAccessible *ListInterface(TListBox *list)
{
    return dynamic_cast<ListBoxAccessible *>(QAccessible::queryAccessibleInterface(list));
}

void PartChanged(TForm *form, int part)
{
    if (!QAccessible::isActive()) {
        return;
    }
    auto *formIface = dynamic_cast<FormAccessible *>(QAccessible::queryAccessibleInterface(form));
    if (formIface) {
        formIface->Changed(part);
    }
}

void PartsGone(TForm *form)
{
    if (FormAccessible *iface = FormAccessible::Of(form)) {
        iface->ForgetParts();
    }
}

void ListAdded(TListBox *list, int index)
{
    if (!QAccessible::isActive()) {
        return;
    }
    // Told of the list, as Qt's own lists tell it: no item is made for an
    // entry that no one visits.
    if (ListInterface(list)) {
        QAccessibleTableModelChangeEvent added(list, QAccessibleTableModelChangeEvent::RowsInserted);
        added.setFirstRow(index);
        added.setLastRow(index);
        QAccessible::updateAccessibility(&added);
    }
}

void ListCleared(TListBox *list, bool hadSelection)
{
    if (!QAccessible::isActive()) {
        return;
    }
    ListBoxAccessible *iface = ListInterface(list);
    if (!iface) {
        return;
    }
    iface->Forget();
    // The entry that had the focus is gone. Told nothing, a screen reader
    // keeps its focus on an object that no longer exists and reads nothing
    // more until the focus leaves the list: Orca 43 and 48 both did so (Qt
    // 6.4's bridge passes no word of the reset; newer ones pass a model
    // change, to which Orca 48 does not listen). The focus is on the list, now
    // empty, and the reader reads it: "Session times. list." (Orca 48 names
    // the window first, as it does whenever the focus comes from an object
    // that is gone.)
    if (hadSelection && list->hasFocus()) {
        Tell(iface, QAccessible::Focus);
    }
}

void ListSelected(TListBox *list, int index)
{
    // A list without the focus is read with its selected entry when the
    // reader comes to it: its item is not made before.
    if (!QAccessible::isActive() || !list->hasFocus()) {
        return;
    }
    ListBoxAccessible *iface = ListInterface(list);
    ListItemAccessible *item = iface ? iface->Item(index) : nullptr;
    if (!item) {
        return;
    }
    Tell(item, QAccessible::Selection);
    Tell(item, QAccessible::Focus);
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(MakeInterface);
        SetAccessibilityHooks({.partsGone = PartsGone,
                               .partChanged = PartChanged,
                               .listAdded = ListAdded,
                               .listCleared = ListCleared,
                               .listSelected = ListSelected});
        return true;
    }();
    Q_UNUSED(installed);
}

void Announce(TForm *form, const QString &message)
{
    if (!QAccessible::isActive()) {
        return;
    }
    auto *formIface = dynamic_cast<FormAccessible *>(QAccessible::queryAccessibleInterface(form));
    if (formIface) {
        formIface->Announce(message);
    }
}

void Announce(TForm *form, const std::function<QString()> &message)
{
    if (QAccessible::isActive()) {
        Announce(form, message());
    }
}
