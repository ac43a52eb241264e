#pragma once

#include <QString>

struct ToolPaths;

// The fields of the preset editor: one preset's record as the user edits
// it. Loading shows what is stored (a missing label or tooltip is empty,
// not the preset's name); saving writes them back (PresetEditorModel).
struct PresetFields
{
    QString command;
    QString args;
    QString folder;
    int window = 1; // 0 hidden, 1 normal, 2 minimised, 3 maximised
    bool saveFirst = false;
    QString secondCommand;
    QString secondArgs;
    QString secondFolder;
    int secondWindow = 1;
    QString label;
    QString tooltip;
    bool createButton = true;
    bool newGroup = false;
    // The button's picture: a built-in image number (101 to 164), or else
    // the path of a picture file; never both.
    QString imagePath;
    int imageNumber = 0;

    // The stored preset of that name. Stored values that are no whole
    // number, or name no window state, read as their defaults; the boxes
    // are ticked as the readers of the record take them ("SaveFirst" 1,
    // "CreateButton" anything but 0, "NewGroup" true).
    static PresetFields load(const QString &name);

    // The file a command starts: a command that is exactly one tool or
    // folder macro is replaced by its value (a tool macro by its path among
    // tools), and a bare program name is looked up in PATH, as a run looks
    // it up. Any other command unchanged.
    static QString resolveProgram(const QString &command, const ToolPaths &tools);
    // The command names a program the system can run (after
    // resolveProgram): a document, a missing file or a command with a macro
    // inside a longer text does not.
    static bool namesProgram(const QString &command, const ToolPaths &tools);
};
