#pragma once
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

struct ToolPaths;

// The pictures of the presets bar: the 64 built-in images (ids 101 to 164),
// the generic preset picture, and a preset's own picture read from its
// record.
class PresetImages
{
public:
    static constexpr int FirstId = 101;
    static constexpr int LastId = 164;
    // Pixels of this colour are transparent in the built-in images.
    static QColor maskColor() { return QColor(192, 192, 192); }

    // The built-in image of that id at 16 x 16 with a 32 x 32 form for dense
    // screens; a null icon for an id outside 101 to 164.
    static QIcon builtIn(int id);
    // The built-in image drawn at a size (16 or 32), mask colour still in
    // place; a null image for an unknown id.
    static QImage drawBuiltIn(int id, int size);
    // The picture every preset without one of its own shows.
    static QIcon generic();

    // A preset's picture from its "Image" and "Command" values: a number is
    // a built-in image; other text is a picture or icon file, scaled to
    // 16 x 16; with no "Image" the desktop's icon of the command's file
    // (a command that is exactly one tool or folder macro is resolved
    // first, a tool among tools). A null icon when none of these gives a
    // picture: the caller then shows the generic one.
    static QIcon forPreset(const QString &imageValue, const QString &command, const ToolPaths &tools);

    // The picture in a file, read only when it is a regular file of no more
    // than MaxPictureFile bytes (never waiting on a named pipe or a device);
    // a null image otherwise, or when it holds no picture.
    static constexpr qint64 MaxPictureFile = 16 * 1024 * 1024;
    static QImage readPicture(const QString &path);
};
