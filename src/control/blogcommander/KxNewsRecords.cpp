/*
 * Maps each news record that has an id of its own to getId; tagKxNewsString has none and keeps the
 * base's 0.
 */
#include "control/blogcommander/KxNewsRecords.h"

namespace client2 {
namespace control {
namespace blogcommander {

qint32 tagKxNewsChannel::getId() const
{
    return feed_id;
}

qint32 tagKxNewsInfo::getId() const
{
    return post_id;
}

qint32 tagKxNewsContent::getId() const
{
    return post_id;
}

qint32 tagKxNewsComment::getId() const
{
    return comment_id;
}

qint32 tagKxNewsShare::getId() const
{
    return transfer_id;
}

// Names what was acted on, not the movement, so several movements may return the same id.
qint32 tagKxNewsFriendMovement::getId() const
{
    return target_id;
}

qint32 tagKxNewsPersonalInfo::getId() const
{
    return user_id;
}

qint32 tagKxNewsSubscribeGroup::getId() const
{
    return group_id;
}

} // namespace blogcommander
} // namespace control
} // namespace client2
