#pragma once

#include <QHash>
#include <QPair>
#include <QString>

#include "control/blogcommander/BlogItemHandlers.h"

namespace client2 {
namespace control {
namespace blogcommander {

// Container element name -> (item element name, handler). When the two
// names are equal the container is itself the item; otherwise each child of
// the container with the item name is one item.
using HandlerTable = QHash<QString, QPair<QString, ItemHandler>>;

// The one table of the process, filled on first use and only read after.
const HandlerTable &handlerTable();

// Rows of the micro-blog records and of the news records; assigned by key.
void initBlogHandler(HandlerTable &table);
void initNewsHandler(HandlerTable &table);

} // namespace blogcommander
} // namespace control
} // namespace client2
