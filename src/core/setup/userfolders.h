#pragma once

#include <QString>

// The user's own folders that setup installs into, and the names setup.inf
// gives them: "bin" is the folder for the user's programs (~/.local/bin),
// "data" the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
struct UserFolders
{
    QString bin;
    QString data;

    // The folders of the user running the program, from HOME and XDG_DATA_HOME
    // (a relative XDG_DATA_HOME is ignored, as the base directory rules say).
    static UserFolders fromEnvironment();

    // The folder setup.inf names base ("bin" or "data", in any case); empty
    // for any other name.
    QString folder(const QString &base) const;
};
