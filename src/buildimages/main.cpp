// Draws, as the program is built, the images the program would otherwise
// draw at a user's first start: the splash window and the bars' images at
// their usual size. The program carries them as a resource of its own.
//
// Usage: buildimages <folder>   writes <folder>/splash.rgb32 and images.bin
#include "app/widgets/drawncache.h"
#include "app/widgets/icons.h"
#include "app/widgets/splashpicture.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(kantrel);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: buildimages <folder>\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);

    QSaveFile splash(folder + QStringLiteral("/splash.rgb32"));
    const QByteArray pixels = SplashPicture::builtForm(SplashPicture::draw(1.0));
    if (pixels.isEmpty() || !splash.open(QIODevice::WriteOnly) || splash.write(pixels) != pixels.size()
        || !splash.commit()) {
        std::fprintf(stderr, "buildimages: cannot write the splash window to %s\n", argv[1]);
        return 1;
    }
    if (!DrawnCache::write(folder + QStringLiteral("/images.bin"), Icons::drawForBuild())) {
        std::fprintf(stderr, "buildimages: cannot write the images to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
