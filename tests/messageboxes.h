#pragma once
// Message boxes met by a test: every box the program shows is recorded with
// its text, kind and title, and answered by the test instead of a user.
// Code below the app layer is handed presenter(); the app's own boxes come
// here once install() has run, which only tests of the app layer can call.

#include "core/system/messagekind.h"
#if __has_include("app/widgets/messages.h")
#include "app/widgets/messages.h"
#define KANTREL_TESTS_APP_MESSAGES
#endif

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MessageBoxes
{
public:
    struct Box {
        QString text;
        Platform::MessageKind kind;
        QString title;
    };

    // The boxes shown, in order.
    QList<Box> boxes;
    // Answers for the next boxes in turn.
    QList<Platform::MessageAnswer> answers;
    // The answer once those run out; with none, No where the box has it,
    // else Cancel where it has it, else OK.
    std::optional<Platform::MessageAnswer> answer;
    // Runs as each box comes up, before it is answered.
    std::function<void(const Box &)> whileShown;

#ifdef KANTREL_TESTS_APP_MESSAGES
    // The program's boxes come to this object from now on.
    void install()
    {
        Platform::setMessageHandler([this](const QString &text, Platform::MessageKind kind, const QString &title) {
            return respond(text, kind, title);
        });
    }
    // The program's boxes are no longer answered by a test.
    static void uninstall() { Platform::setMessageHandler({}); }
#endif

    // For an object that is handed a presenter of its own: its boxes come
    // to this object.
    Platform::MessagePresenter presenter()
    {
        return [this](const QString &text, Platform::MessageKind kind, const QString &title) {
            return respond(text, kind, title);
        };
    }
    // Records the box and gives its answer.
    Platform::MessageAnswer respond(const QString &text, Platform::MessageKind kind, const QString &title)
    {
        boxes.append({text, kind, title});
        if (whileShown)
            whileShown(boxes.last());
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (answer)
            return *answer;
        const QList<Platform::MessageAnswer> offered = Platform::messageAnswers(kind.buttons);
        for (Platform::MessageAnswer a : {Platform::MessageAnswer::No, Platform::MessageAnswer::Cancel})
            if (offered.contains(a))
                return a;
        return Platform::MessageAnswer::Ok;
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Box &b : boxes)
            out << b.text;
        return out;
    }
    qsizetype count() const { return boxes.size(); }
    bool isEmpty() const { return boxes.isEmpty(); }
    // Forgets the boxes shown; the answers stay.
    void clear() { boxes.clear(); }
};
