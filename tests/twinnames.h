#pragma once
// Names that are not valid UTF-8, each beside its twin: a name that holds
// the replacement characters (U+FFFD) its bytes are decoded to, so that the
// two read the same once decoded. They are made and removed by their bytes,
// which a decoded name does not lead back to.

#include <QByteArray>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TwinNames
{
public:
    // A file, and a folder (each of the two folders holds kTake).
    static constexpr const char *kBadFile = "bad\xff\xfename.csd";
    static constexpr const char *kTwinFile = "bad\xef\xbf\xbd\xef\xbf\xbdname.csd";
    static constexpr const char *kBadFolder = "set\xfe";
    static constexpr const char *kTwinFolder = "set\xef\xbf\xbd";
    static constexpr const char *kTake = "take.csd";

    TwinNames() = default;
    TwinNames(const TwinNames &) = delete;
    TwinNames &operator=(const TwinNames &) = delete;
    ~TwinNames()
    {
        for (auto it = m_made.crbegin(); it != m_made.crend(); ++it)
            ::remove(it->constData());
    }

    // Makes the four files and the two folders in folder, each file holding
    // text; false when one cannot be made.
    bool make(const QByteArray &folder, const QByteArray &text)
    {
        for (const char *name : {kBadFolder, kTwinFolder}) {
            if (::mkdir((folder + '/' + name).constData(), 0700) != 0)
                return false;
            m_made << folder + '/' + name;
        }
        for (const QByteArray &name : {QByteArray(kBadFile), QByteArray(kTwinFile), kBadFolder + QByteArray("/") + kTake,
                                       kTwinFolder + QByteArray("/") + kTake}) {
            const QByteArray path = folder + '/' + name;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                return false;
            m_made << path;
            const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
            ::close(fd);
            if (!written)
                return false;
        }
        return true;
    }

private:
    QList<QByteArray> m_made;
};
