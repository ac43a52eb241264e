// The Code Repository window over a repository of 5,000 fragments: opening
// it (listing and reading the files, building the tree of the stored view)
// and filling each of the five views. Target: under 100 ms each. Then one
// large file at a time, at the limits of what is read and beyond them; and
// the first opening of the window over 20,000 fragments, as Tools > Code
// Repository opens it (the window made, shown and filled), in wall and
// processor time.
#include "app/repository/coderepositorywindow.h"
#include "app/widgets/messages.h"
#include "benchsupport.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "editor/editorcontrol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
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

// One file of n fragments, each codeBytes of code on one stored line.
void writeOneFile(const QString &folder, int n, int codeBytes)
{
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/big.csr"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray code(codeBytes, 'k');
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        out += "[Fragment " + QByteArray::number(i) + "]\nCode=" + code + "\nAuthor=Author " + QByteArray::number(i % 40)
               + "\nCategory=Category " + QByteArray::number(i % 12) + "\n\n";
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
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

    // Files at and beyond the limits: the window opened over each (the file
    // read, the tree filled, or the refusal told).
    Platform::setMessageHandler([](const QString &text, Platform::MessageKind, const QString &) {
        std::printf("    told: %s\n", qPrintable(text.left(150)));
        return Platform::MessageAnswer::Ok;
    });
    struct Big {
        const char *name;
        int fragments;
        int codeBytes;
    };
    const Big bigs[] = {
        {"20,000 fragments of 40 bytes", 20000, 40},
        {"one fragment of 2 MB less a line", 1, 2 * 1024 * 1024 - 100},
        {"200,000 fragments (17 MB)", 200000, 30},
        {"one fragment of 20 MB", 1, 20 * 1024 * 1024},
    };
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray loadAverage = load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
    std::printf("one large repository file, window opened (fastest .. slowest of 3; load %s):\n",
                loadAverage.constData());
    int round = 0;
    for (const Big &big : bigs) {
        CodeRepository::Folders one;
        one.user = dir.filePath(QStringLiteral("user%1").arg(round));
        one.shipped = {dir.filePath(QStringLiteral("big%1").arg(round++))};
        writeOneFile(one.shipped.first(), big.fragments, big.codeBytes);
        const double mb = double(QFileInfo(one.shipped.first() + QStringLiteral("/big.csr")).size()) / (1024 * 1024);
        const qint64 before = BenchSupport::statusKb("VmRSS");
        BenchSupport::resetPeak();
        CodeRepositoryWindow bigWindow(&editor, nullptr, one);
        bigWindow.show();
        double low = 1e300;
        double high = 0;
        for (int run = 0; run < 3; ++run) {
            const double ms = BenchSupport::bestMs([&] { bigWindow.prepareContent(); }, 1);
            low = std::min(low, ms);
            high = std::max(high, ms);
        }
        const qint64 peak = BenchSupport::statusKb("VmHWM");
        std::printf("  %-36s %6.1f MB  open %8.1f .. %8.1f ms  peak +%6.1f MB  (%d nodes)\n", big.name, mb, low, high,
                    double(peak - before) / 1024, countItems(bigWindow.tree()->invisibleRootItem()));
    }

    // The first opening: a new window each time, as the menu item makes it.
    std::printf("first opening of the window, a new window each time (best of %d, wall / cpu):\n", BenchSupport::runs);
    for (int view = 0; view < CodeRepository::ViewCount; view += 2) {
        CodeRepository::Folders limit;
        limit.user = dir.filePath(QStringLiteral("firstuser%1").arg(view));
        limit.shipped = {dir.filePath(QStringLiteral("first%1").arg(view))};
        writeOneFile(limit.shipped.first(), 20000, 40);
        Settings::writeInt(SettingKey::CodeRepositorySort, view);
        double wall = 1e300;
        double cpu = 1e300;
        int nodes = 0;
        for (int run = 0; run < BenchSupport::runs; ++run) {
            const double cpuStart = BenchSupport::cpuMs();
            QElapsedTimer timer;
            timer.start();
            {
                CodeRepositoryWindow first(&editor, nullptr, limit);
                first.show();
                first.repaint();
                first.prepareContent();
                QCoreApplication::processEvents();
                nodes = countItems(first.tree()->invisibleRootItem());
            }
            wall = std::min(wall, timer.nsecsElapsed() / 1e6);
            cpu = std::min(cpu, BenchSupport::cpuMs() - cpuStart);
        }
        std::printf("  20,000 fragments, %-20s view  %8.1f / %8.1f ms  (%d nodes)\n", names[view], wall, cpu, nodes);
    }
    return 0;
}
