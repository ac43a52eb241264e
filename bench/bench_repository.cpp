// The Code Repository window over a repository of 5,000 fragments: opening
// it (listing and reading the files, building the tree of the stored view)
// and filling each of the five views. Target: under 100 ms each.
#include "app/repository/coderepositorywindow.h"
#include "benchsupport.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Four files of 1,250 fragments, spread over 12 categories and 40 authors.
void writeRepository(const QString &folder)
{
    QDir().mkpath(folder);
    int n = 0;
    for (int f = 0; f < 4; ++f) {
        QFile file(folder + QStringLiteral("/part%1.csr").arg(f));
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray out;
        for (int i = 0; i < 1250; ++i, ++n) {
            out += "[Fragment " + QByteArray::number(n) + "]\n";
            out += "Code=instr " + QByteArray::number(n) + "\\n  a1 oscili 0.3, " + QByteArray::number(100 + n)
                + "\\n  outs a1, a1\\nendin\\n\n";
            out += "Author=Author " + QByteArray::number(n % 40) + "\n";
            out += "Comments=Fragment number " + QByteArray::number(n) + "\n";
            out += "Category=Category " + QByteArray::number(n % 12) + "\n\n";
        }
        file.write(out);
    }
}

int countItems(QTreeWidgetItem *parent)
{
    int n = parent->childCount();
    for (int i = 0; i < parent->childCount(); ++i)
        n += countItems(parent->child(i));
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore::setInstancePath(dir.filePath(QStringLiteral("Kantrel.ini")));
    CodeRepository::Folders folders;
    folders.user = dir.filePath(QStringLiteral("user"));
    folders.shipped = {dir.filePath(QStringLiteral("shipped"))};
    writeRepository(folders.shipped.first());

    EditorControl editor;
    CodeRepositoryWindow window(&editor, nullptr, folders);
    window.show();

    // Opening: a new repository object reads the four files; then the tree.
    const double open = BenchSupport::bestMs([&] { window.prepareContent(); });
    std::printf("open the window over 5000 fragments (Name view)      %8.1f ms  (target 100 ms)\n", open);
    static const char *const names[] = {"Name", "Category", "Category & Author", "Author", "Author & Category"};
    for (int view = 0; view < CodeRepository::ViewCount; ++view) {
        const double ms = BenchSupport::bestMs([&] { window.setView(CodeRepository::View(view)); });
        std::printf("fill the %-20s view (%5d nodes)          %8.1f ms  (target 100 ms)\n", names[view],
                    countItems(window.tree()->invisibleRootItem()), ms);
    }
    return 0;
}
