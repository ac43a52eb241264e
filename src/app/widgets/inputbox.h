#pragma once

#include <QString>
#include <functional>

// The one-line text prompt: a dialog over the active window with a title, a
// prompt, an edit line holding a default text, and OK and Cancel.
class InputBox
{
public:
    // Asks for a text; gives the text typed, or the empty text on Cancel.
    static QString getText(const QString &title, const QString &prompt, const QString &def);

    // Replaces the user (tests): the handler gets the title, prompt and
    // default and gives the answer in place of the dialog. An empty
    // function restores the real dialog.
    using Handler = std::function<QString(const QString &title, const QString &prompt, const QString &def)>;
    static void setHandler(Handler handler);
};
