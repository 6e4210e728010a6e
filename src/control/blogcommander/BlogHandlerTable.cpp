/*
 * Builds the lookup that takes a container element's name to the name of its items and the
 * function that parses one item. The first call to handlerTable fills it with the micro-blog rows
 * and then the news rows; later calls return the same read-only table. Several containers can
 * share a handler, because the container decides where the items are found and the item's shape
 * decides how they are read.
 */
#include "control/blogcommander/BlogHandlerTable.h"

#include "control/blogcommander/NewsItemHandlers.h"

namespace client2 {
namespace control {
namespace blogcommander {

namespace {

void addRow(HandlerTable &table, const char *container, const char *item, ItemHandler handler)
{
    // QHash::insert replaces the value of an existing key, so a container name used twice would
    // keep only the row added last.
    table.insert(QString::fromLatin1(container), qMakePair(QString::fromLatin1(item), handler));
}

HandlerTable buildTable()
{
    HandlerTable table;
    initBlogHandler(table);
    initNewsHandler(table);
    return table;
}

} // namespace

const HandlerTable &handlerTable()
{
    // C++11 runs this initialiser once even when several threads arrive together; the others wait
    // for it.
    static const HandlerTable table = buildTable();
    return table;
}

void initBlogHandler(HandlerTable &table)
{
    addRow(table, "posts", "post", parseBlogPost);
    addRow(table, "post_detail", "post_detail", parsePostDetail);
    addRow(table, "comments", "comment", parseBlogComment);
    addRow(table, "users", "user", parseBlogUser);
    addRow(table, "user_detail", "user_detail", parseBlogProfile);
    // Here the user_detail elements are children; in the row above, the container is itself the
    // one item. Both go to parseBlogProfile.
    addRow(table, "invitation_users", "user_detail", parseBlogProfile);
    addRow(table, "recommended_users", "user_detail", parseBlogProfile);
    addRow(table, "guess_users", "guess_user", parseBlogLikeUser);
    addRow(table, "letters", "letter", parseBlogLetter);
    addRow(table, "letter_groups", "letter_group", parseBlogLetterGroup);
    addRow(table, "stocks", "stock", parseBlogStock);
    addRow(table, "stock_detail", "stock_detail", parseBlogStock);
    addRow(table, "topics", "topic", parseBlogTopic);
    addRow(table, "topic_detail", "topic_detail", parseBlogTopic);
    addRow(table, "user_setting_info", "user_setting_info", parseBlogUserSetting);
    addRow(table, "tips", "tips", parseBlogUserTip);
    addRow(table, "parsed_content", "parsed_content", parseBlogShortUrl);
}

void initNewsHandler(HandlerTable &table)
{
    addRow(table, "rss", "channel", parseNewsChannel);
    addRow(table, "rss_posts", "rss_post", parseNewsInfo);
    addRow(table, "news_contents", "news_content", parseNewsContent);
    addRow(table, "rss_comments", "rss_comment", parseNewsComment);
    addRow(table, "rss_shares", "rss_share", parseNewsShare);
    addRow(table, "group_id", "group_id", parseNewsString);
    addRow(table, "movements", "movement", parseNewsFriendMovement);
    addRow(table, "rss_personal_info", "rss_personal_info", parseNewsPersonalInfo);
    addRow(table, "feed_groups", "feed_groups", parseNewsSubscribeGroup);
}

} // namespace blogcommander
} // namespace control
} // namespace client2
