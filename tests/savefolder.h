#pragma once
// A save test's own folder, made afresh for each test function and removed
// after it. The kept copies its saves leave go to a cache folder inside it
// (XDG_CACHE_HOME), not to the user's.

#include "filebytes.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class SaveFolder
{
public:
    // For a test's init(): false when the folder or its cache cannot be made.
    bool make()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid() || !QDir(m_dir->path()).mkdir(QStringLiteral("cache")))
            return false;
        qputenv("XDG_CACHE_HOME", native(path(QStringLiteral("cache"))));
        return true;
    }
    // For a test's cleanup().
    void remove() { m_dir.reset(); }

    QString root() const { return m_dir->path(); }
    QString path(const QString &name) const { return m_dir->filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
