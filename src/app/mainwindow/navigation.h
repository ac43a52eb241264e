#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// One document of the back/next history.
struct NavigationFile
{
    QString filename;
    QString displayName;
    qint32 scrollPos = 0;
    qint32 selectionStart = 0;
    qint32 selectionEnd = 0;
};
using NavigationFilePtr = std::shared_ptr<NavigationFile>;

// The back/next history of the documents opened during the run. entries are
// shared: currentItem(), backItem() and nextItem() give the stored entry, so
// what is written into it stays in the history; where there is no such entry
// they give a fresh one that belongs to no history.
class Navigation
{
public:
    // The most entries kept; adding beyond it drops the oldest entry.
    explicit Navigation(int limit = 32767);

    // What a step needs from the window: store the current selection, open a
    // path (false when it was not opened: cancelled at a question, or the
    // file could not be read), select a range in the editor.
    std::function<void()> beforeOpen;
    std::function<bool(const QString &path)> openFile;
    std::function<void(int start, int end)> setSelection;

    // Steps delta entries; true when the target was opened. False, with
    // the position where it was and no lock, when the target lies outside
    // the history or was not opened.
    bool go(int delta);
    // Drops the entries ahead of the position and any entry of the same path
    // (letter case ignored), appends the item and makes it the position.
    NavigationFilePtr add(NavigationFilePtr item);

    bool canGoBack() const;
    bool canGoNext() const;
    NavigationFilePtr nextItem() const;
    NavigationFilePtr backItem() const;
    NavigationFilePtr currentItem() const;
    int nextCount() const;
    int backCount() const;
    int count() const { return int(navFiles.size()); }
    // The entry at a 1-based place.
    NavigationFilePtr item(int place) const;

    QList<NavigationFilePtr> navFiles;
    int position = 0;
    bool locked = false;

private:
    int m_limit;
};
