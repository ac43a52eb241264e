#pragma once

// Every command of the main window: its menu items, toolbar buttons, keys
// and pop-ups all name a command by one of these. CommandRegistry holds the
// caption, key, image and enabled state of each.
enum class CommandId {
    // File
    New,
    Open,
    Save,
    SaveAs,
    NewInstance,
    ExportPc,
    ExportUnix,
    ExportMac,
    ExportRtf,
    ExportHtml,
    Backup,
    OpenWith,
    FindFiles,
    MoveFile,
    CopyFile,
    RenameFile,
    DeleteFile,
    FileProperties,
    Print,
    Preferences,
    Exit,

    // Edit
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Delete,
    SelectAll,
    Comment,
    Uncomment,
    RemoveComments,
    IncreaseIndent,
    DecreaseIndent,
    Uppercase,
    Lowercase,
    Capitalize,
    Formatting,

    // Search
    Find,
    FindAgain,
    Replace,
    GoToLine,

    // View
    CodeOutline,
    RelatedFiles,
    ShowToolbar,
    ShowOpcodes,
    ShowPlayer,
    ShowPresetsBar,
    ShowStatusBar,
    ToolbarLabels,
    PresetsLabels,
    PanelLabels,
    WordWrap,
    IncreaseFontSize,
    DecreaseFontSize,
    RefreshSyntaxHighlight,
    ShowSoundFolder,
    ShowSampleFolder,
    ShowAnalysisFolder,
    ShowIncludeFolder,
    ShowCsoundFolder,
    ShowCsound2Folder,
    ShowDocumentFolder,
    ShowBackupFolder,
    ShowProgramFolder,
    Orchestra,
    Score,

    // Insert
    RandomNumber,
    OrchestraHeader,
    Instrument,
    MacroDefinition,
    IncludeStatement,
    DateTime,
    SeparatorLine1,
    SeparatorLine2,
    Filename,

    // Tools
    RunCsound,
    CodeRepository,
    AddToCodeRepository,
    InstrumentProperties,
    InstrumentGui,
    FieldsMapping,
    ConvertToUnified,
    ConvertToPair,
    DeleteTempFiles,

    // Presets
    EditPresets,

    // Player
    Play,
    Pause,
    Stop,
    LoopMode,
    OpenSoundFile,
    MoveSoundFile,
    CopySoundFile,
    RenameSoundFile,
    DeleteSoundFile,
    SoundFileProperties,
    VolumeControl,

    // Help
    CsoundHelp,
    ProgramHelp,
    ProgramWebPage,
    CsoundFrontPage,
    DirectCsoundPage,
    CsoundDownloadPage,
    CsoundManualPage,
    About,

    Count
};
