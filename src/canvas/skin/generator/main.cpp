// kx-skin-generator: draws every picture of the skin's image table into an
// image directory, one PNG file per table name. The build runs it into its
// runtime tree; the pictures are never committed.
//
//   kx-skin-generator OUTPUT_DIRECTORY
#include <cstdio>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "SkinRecipes.h"
#include "canvas/skin/ImageTable.h"
#include "kxlib/WholeFile.h"

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx-skin-generator OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QString outputDirectory = QString::fromLocal8Bit(argv[1]);
    // Start from an empty folder so no picture of an earlier table survives.
    QDir(outputDirectory).removeRecursively();

    const std::map<int, skingen::Recipe> recipes = skingen::skinRecipes();
    int failures = 0;
    for (const canvas::manager::tagImg &entry : canvas::manager::imageTable()) {
        const auto recipe = recipes.find(entry.id);
        if (recipe == recipes.end()) {
            std::fprintf(stderr, "kx-skin-generator: no recipe for picture %d (%s)\n", entry.id, entry.name);
            ++failures;
            continue;
        }
        QImage image(recipe->second.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            recipe->second.draw(painter, recipe->second.size);
        }
        const QString path = outputDirectory + QLatin1Char('/') + QString::fromUtf8(entry.name) + ".png";
        QByteArray png;
        QBuffer buffer(&png);
        client2::kxlib::FileWriteError error;
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")
            || !QDir().mkpath(QFileInfo(path).absolutePath())
            || !client2::kxlib::writeWholeFile(path, png, &error)) {
            std::fprintf(stderr,
                         error.inPlace ? "kx-skin-generator: %s written, but not confirmed on the disk: %s\n"
                                       : "kx-skin-generator: cannot write %s: %s\n",
                         path.toLocal8Bit().constData(), error.detail.toLocal8Bit().constData());
            ++failures;
        }
    }
    if (recipes.size() != canvas::manager::imageTable().size()) {
        std::fprintf(stderr, "kx-skin-generator: %zu recipes for %zu pictures\n", recipes.size(),
                     canvas::manager::imageTable().size());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
