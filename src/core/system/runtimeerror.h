#pragma once

#include <QString>
#include <exception>

// A run-time error as the program's error traps see it: a description, a
// number and the component it arose in. Thrown by the program's own code and
// caught by the procedure that traps errors (usually ending in
// ErrorReporter::reportError); it never crosses into Qt's event dispatch.
class RunError : public std::exception
{
public:
    // Error numbers the program raises itself.
    enum Number {
        InvalidCall = 5,        // "Invalid procedure call or argument"
        TypeMismatch = 13,      // a value that cannot be read as its type
        FileNotFound = 53,
        FileAlreadyOpen = 55,
        DiskFull = 61,
        PermissionDenied = 70,
        PathNotFound = 76,
        PathFileAccessError = 75,
    };

    RunError(int number, QString description, QString source = QString())
        : m_number(number), m_description(std::move(description)), m_source(std::move(source))
    {
        m_what = m_description.toUtf8();
    }

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    // The component the error arose in; empty means the program itself.
    const QString &source() const { return m_source; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};
