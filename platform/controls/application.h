// SPDX-License-Identifier: GPL-3.0-or-later
// The application object and the message boxes.
#pragma once

#include "platform/runtime/sysutils.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TForm;

// A box the program showed: tests install an observer in place of the real
// modal box.
struct MessageBoxRecord
{
    QString caption;
    QString text;
    bool error = false;
};
using MessageBoxObserver = std::function<void(const MessageBoxRecord &)>;

class TApplication
{
public:
    TApplication() = default;
    // Forms that Run() has not destroyed are left to the ending process.
    ~TApplication();
    Q_DISABLE_COPY_MOVE(TApplication)

    // Prepares the running application: on an X11 desktop it asks the server
    // for key-downs without releases while a key repeats.
    void Initialize();

    // Makes a form; the first one made becomes the main form, whose closing
    // ends the program.
    template <class Form> void CreateForm(Form **reference)
    {
        auto form = std::make_unique<Form>();
        *reference = form.get();
        if (!mainForm) {
            mainForm = form.get();
        }
        forms.push_back(std::move(form));
    }

    // Shows the main form and dispatches messages until it is closed.
    int Run();

    // Shows the error box for an error that escaped an event handler, unless
    // an error box is open already: at most one is open at a time.
    void ShowException(const Exception &error);

    // The executable's file name without folder and extension, with every
    // letter after the first in lower case.
    QString Title() const;
    void SetTitle(const QString &value) { title = value; }

    TForm *MainForm() const { return mainForm; }

    // Replaces the modal boxes by an observer (tests); an empty one restores them.
    void SetMessageBoxObserver(MessageBoxObserver observer) { messageBoxObserver = std::move(observer); }
    void ShowMessageBox(const MessageBoxRecord &box);

    // Number of modal boxes open right now (an observer's call counts as one).
    int OpenBoxes() const { return openBoxes; }

private:
    std::vector<std::unique_ptr<TForm>> forms;
    TForm *mainForm = nullptr;
    QString title;
    MessageBoxObserver messageBoxObserver;
    int openBoxes = 0;
    int openErrorBoxes = 0;
};

extern TApplication *Application;

// A modal box with the text and an OK button, captioned with the
// application's title. Timers go on ticking while it is open.
void ShowMessage(const QString &text);
