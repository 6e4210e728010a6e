// kx-skin-generator: draws every picture of the skin's image table into an
// image directory, one PNG file per table name, and again at each ratio of
// drawnImageRatios() into the folders beside it (the same names, the same
// logical sizes, the ratio's device pixels), so a scaled screen shows each
// picture drawn for its pixels. The build runs it into its runtime tree; the
// pictures are never committed.
//
//   kx-skin-generator OUTPUT_DIRECTORY
#include <cstdio>
#include <vector>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "SkinRecipes.h"
#include "canvas/BufferPixmap.h"
#include "canvas/skin/ImageTable.h"
#include "kxlib/WholeFile.h"

namespace {

// The recipe drawn in logical pixels onto the device pixels of a ratio, as a
// canvas buffer at that ratio holds them (a fractional edge rounded up).
QImage drawPicture(const skingen::Recipe &recipe, double ratio)
{
    QImage image(canvas::deviceSize(recipe.size, ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    recipe.draw(painter, recipe.size);
    return image;
}

bool writePicture(const QString &path, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    client2::kxlib::FileWriteError error;
    if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")
        && QDir().mkpath(QFileInfo(path).absolutePath()) && client2::kxlib::writeWholeFile(path, png, &error))
        return true;
    std::fprintf(stderr,
                 error.inPlace ? "kx-skin-generator: %s written, but not confirmed on the disk: %s\n"
                               : "kx-skin-generator: cannot write %s: %s\n",
                 path.toLocal8Bit().constData(), error.detail.toLocal8Bit().constData());
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kx-skin-generator OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QString outputDirectory = QString::fromLocal8Bit(argv[1]);
    std::vector<double> ratios {1.0};
    ratios.insert(ratios.end(), canvas::manager::drawnImageRatios().begin(),
                  canvas::manager::drawnImageRatios().end());
    // Start from empty folders so no picture of an earlier table survives.
    for (const double ratio : ratios)
        QDir(canvas::manager::imageDirectoryAtRatio(outputDirectory, ratio)).removeRecursively();

    const std::map<int, skingen::Recipe> recipes = skingen::skinRecipes();
    int failures = 0;
    for (const canvas::manager::tagImg &entry : canvas::manager::imageTable()) {
        const auto recipe = recipes.find(entry.id);
        if (recipe == recipes.end()) {
            std::fprintf(stderr, "kx-skin-generator: no recipe for picture %d (%s)\n", entry.id, entry.name);
            ++failures;
            continue;
        }
        for (const double ratio : ratios) {
            const QString path = canvas::manager::imageDirectoryAtRatio(outputDirectory, ratio)
                + QLatin1Char('/') + QString::fromUtf8(entry.name) + ".png";
            if (!writePicture(path, drawPicture(recipe->second, ratio)))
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
