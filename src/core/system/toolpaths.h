#pragma once

#include <QString>

// The paths of the outside tools, as stored in the settings (section
// "Options"): a full path of a program or document, or empty when the user
// set none.
struct ToolPaths
{
    QString csound;  // "Csound"
    QString csound2; // "Csound2"
    QString help;    // "Help"
    QString editor;  // "Editor"
    QString player;  // "Player"

    // The five paths as the settings hold them now. Errors of the settings
    // store reach the caller.
    static ToolPaths fromSettings();
};
