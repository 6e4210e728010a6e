#pragma once

#include <functional>
#include <map>

#include <QPainter>
#include <QSize>

namespace skingen {

// How one picture of the image table is made: its size (which the GUI's
// layouts measure) and what is drawn onto a transparent image of that size.
struct Recipe
{
    QSize size;
    std::function<void(QPainter &, const QSize &)> draw;
};

// Image id -> recipe, one for every id of the image table.
std::map<int, Recipe> skinRecipes();

} // namespace skingen
