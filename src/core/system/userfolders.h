#pragma once

#include <QString>

#include <optional>

// The folders that matter to a Csound user, as the View menu's Show folders
// items open them.
namespace UserFolders {

enum Folder {
    SoundFolder,    // $SFDIR
    SampleFolder,   // $SSDIR
    AnalysisFolder, // $SADIR
    IncludeFolder,  // $INCDIR
    CsoundFolder,   // the folder of the Csound program
    Csound2Folder,  // the folder of the second Csound program
    DocumentFolder, // the document's folder
    BackupFolder,   // the backup folder setting
    ProgramFolder,  // this program's folder
};

// What the folders are taken from besides the environment.
struct Context
{
    QString documentPath;
    QString csoundPath;
    QString csound2Path;
    // The stored backup folder setting; nothing when the key is missing.
    std::optional<QString> backupFolder;
    QString programFolder;
};

// The folder of an item; empty when it is not known. The environment
// variables are read at the moment of the call. A tool path or the document
// gives the part of its path before the last "/" (a tool given by a bare
// program name is looked up in PATH). The backup folder is the
// stored setting, the program's folder when the key is missing, and none
// when it is stored empty.
QString folder(Folder which, const Context &context);

} // namespace UserFolders
