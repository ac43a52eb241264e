#pragma once
// Input boxes met by a test: every prompt the program shows is recorded with
// its title and default text, and answered by the test instead of a user.

#include "app/widgets/inputbox.h"

#include <QList>
#include <QString>
#include <QStringList>

class InputBoxes
{
public:
    struct Prompt {
        QString title;
        QString prompt;
        QString def;
    };

    // The prompts shown, in order.
    QList<Prompt> prompts;
    // Answers for the next prompts in turn.
    QStringList answers;
    // The answer once those run out; the empty text is Cancel.
    QString answer;

    // The program's input boxes come to this object from now on.
    void install()
    {
        InputBox::setHandler([this](const QString &title, const QString &prompt, const QString &def) {
            prompts.append({title, prompt, def});
            return answers.isEmpty() ? answer : answers.takeFirst();
        });
    }
    // The program's input boxes are no longer answered by a test.
    static void uninstall() { InputBox::setHandler({}); }

    QStringList titles() const
    {
        QStringList out;
        for (const Prompt &p : prompts)
            out << p.title;
        return out;
    }
    // Each prompt shown as "title|prompt|default".
    QStringList texts() const
    {
        QStringList out;
        for (const Prompt &p : prompts)
            out << p.title + QLatin1Char('|') + p.prompt + QLatin1Char('|') + p.def;
        return out;
    }
};
