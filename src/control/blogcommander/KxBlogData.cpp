/*
 * Gives the ids at both ends of a reply's item list and registers the types that queued signals
 * carry.
 */
#include "control/blogcommander/KxBlogData.h"

#include <string>

namespace client2 {
namespace control {
namespace blogcommander {

qint32 getStartID(QSharedPointer<tagKxBlogData> data)
{
    // The 0 given for a null reply, an empty list or a null first record looks the same as a real
    // id of 0.
    if (!data || data->items.isEmpty() || !data->items.first())
        return 0;
    return data->items.first()->getId();
}

qint32 getEndID(QSharedPointer<tagKxBlogData> data)
{
    if (!data || data->items.isEmpty() || !data->items.last())
        return 0;
    return data->items.last()->getId();
}

void registerBlogMetaTypes()
{
    qRegisterMetaType<std::string>("std::string");
    // One type under two names: a queued connection looks its argument up by the name spelled in
    // the signal, and KxBlogData is used there as well.
    qRegisterMetaType<QSharedPointer<tagKxBlogData>>("QSharedPointer<KxBlogData>");
    qRegisterMetaType<QSharedPointer<tagKxBlogData>>("QSharedPointer<tagKxBlogData>");
    qRegisterMetaType<QSharedPointer<tagKxBlogItem>>("QSharedPointer<tagKxBlogItem>");
}

} // namespace blogcommander
} // namespace control
} // namespace client2
