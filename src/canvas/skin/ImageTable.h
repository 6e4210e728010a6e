#pragma once

#include <array>
#include <vector>

#include <QString>

namespace canvas {
namespace manager {

// One picture of the skin: its image id and its file name below the image
// directory, without extension (the reader tries the formats it knows).
struct tagImg
{
    int id;
    const char *name; // UTF-8
};

constexpr int kImageTableSize = 234;

// The compiled table, ids 0 to 233 in order.
const std::array<tagImg, kImageTableSize> &imageTable();

// The card key (rank x 10 + suit) of a file name of the table, -1 when the
// name is no playing card of the rank folders: lower-cased, split at "/",
// exactly four parts; rank from the leading digits of the third part or
// j, q, k, a (11-14); suit 3 for "ht", else 0 for "fp", 1 for "ch", 2 none.
int cardKeyFromFileName(const QString &fileName);

// The device-pixel ratios besides 1 that the skin's pictures are drawn at,
// each set in a folder of its own beside the image directory, so that the
// image directory (and what is listed from it) stays the pictures at 1.
const std::vector<double> &drawnImageRatios();
// The folder of the pictures at a ratio: the image directory itself at 1,
// else the directory's name with "@<ratio>x" ("schemas/img@2x/"). Ends in
// "/" when the image directory does.
QString imageDirectoryAtRatio(const QString &imageDirectory, double ratio);

} // namespace manager
} // namespace canvas
