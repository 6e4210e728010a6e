/*
 * Gives the record kinds with a numeric id their getId, so a holder of only the base pointer can
 * read it; tagKxBlogProfile and tagKxBlogLikeUser inherit theirs.
 */
#include "control/blogcommander/KxBlogRecords.h"

namespace client2 {
namespace control {
namespace blogcommander {

qint32 tagKxBlogPost::getId() const
{
    return post.id;
}

qint32 tagKxBlogUser::getId() const
{
    return id;
}

qint32 tagKxBlogLetter::getId() const
{
    return id;
}

qint32 tagKxBlogLetterGroup::getId() const
{
    return id;
}

qint32 tagKxBlogUserSetting::getId() const
{
    return user_id;
}

} // namespace blogcommander
} // namespace control
} // namespace client2
