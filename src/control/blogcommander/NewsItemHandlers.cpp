/*
 * Turns one item element of a news reply into a record: each handler creates the record, fills it
 * through childOf and the textTo readers, and returns it as a shared base pointer. parseNewsInfo
 * and parseNewsSubscribeGroup can instead fill a record passed as target, which is how
 * parseNewsShare gets its inherited fields filled; the other handlers ignore that argument.
 * Numeric ids are read with a default of -1, not the 0 the structs start with, while counts
 * default to 0 and flags to false. Only a subscription group can be refused, and the result is
 * then null.
 */
#include "control/blogcommander/NewsItemHandlers.h"

#include "kxlib/LogWriter.h"
#include "control/blogcommander/BlogValueReaders.h"
#include "control/blogcommander/KxNewsRecords.h"

namespace client2 {
namespace control {
namespace blogcommander {

namespace {

// Fills a group and its sub-groups, one call per level; false when a level
// lies beyond the limit.
bool readSubscribeGroup(const QDomElement &item, tagKxNewsSubscribeGroup &group, int depth)
{
    // The outermost group has depth 1, so with a limit of 32 a chain of 32 nested groups is read,
    // and the call for the 33rd returns false before it touches its group or looks at any child.
    if (depth > kMaxSubscribeGroupDepth)
        return false;
    group.group_id = textToInt(childOf(item, "group_id"), -1);
    group.group_name = textToString(childOf(item, "group_name"), "");
    // Channels are appended in document order and the list is not cleared first, so a group that
    // already holds channels keeps them in front of the new ones. The same holds for the
    // sub-groups below.
    for (QDomElement feed = childOf(item, "feed"); !feed.isNull();
         feed = feed.nextSiblingElement(QStringLiteral("feed"))) {
        // Only three fields are read for a channel inside a group, and its title comes from
        // feed_name, not from title as in parseNewsChannel. The other fields keep their initial
        // values.
        QSharedPointer<tagKxNewsChannel> channel(new tagKxNewsChannel);
        channel->feed_id = textToInt(childOf(feed, "feed_id"), -1);
        channel->title = textToString(childOf(feed, "feed_name"), "");
        channel->unread_count = textToInt(childOf(feed, "unread_count"), 0);
        group.feeds.append(channel);
    }
    // nextSiblingElement with a tag name steps over elements of other names, so feeds and
    // sub-groups may be mixed under one parent without ending either loop early.
    for (QDomElement child = childOf(item, "feed_group"); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("feed_group"))) {
        QSharedPointer<tagKxNewsSubscribeGroup> sub(new tagKxNewsSubscribeGroup);
        // A refusal at any depth ends the whole read: false passes up through every level, and no
        // level appends the sub-group that failed. What the levels had read before that stays in
        // their groups.
        if (!readSubscribeGroup(child, *sub, depth + 1))
            return false;
        group.groups.append(sub);
    }
    return true;
}

} // namespace

QSharedPointer<tagKxBlogItem> parseNewsChannel(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxNewsChannel> channel(new tagKxNewsChannel);
    channel->feed_id = textToInt(childOf(item, "feed_id"), -1);
    channel->usertype = textToString(childOf(item, "usertype"), "");
    channel->title = textToString(childOf(item, "title"), "");
    channel->description = textToString(childOf(item, "description"), "");
    channel->link = textToString(childOf(item, "link"), "");
    channel->language = textToString(childOf(item, "language"), "");
    channel->pubDate = textToString(childOf(item, "pubDate"), "");
    channel->subscribe_count = textToInt(childOf(item, "subscribe_count"), 0);
    channel->if_subscribed = textToBool(childOf(item, "if_subscribed"), false);
    channel->logo = textToString(childOf(item, "logo"), "");
    // The conversion to the base pointer shares one reference count with the typed pointer, so the
    // channel outlives this function.
    return channel;
}

QSharedPointer<tagKxBlogItem> parseNewsInfo(const QDomElement &item, QSharedPointer<tagKxBlogItem> target)
{
    QSharedPointer<tagKxBlogItem> record = target;
    // The cast gives null for a record of another kind, and a null target skips it. Both cases
    // lead to a new record, and a target of another kind is left as it was.
    tagKxNewsInfo *info = record ? dynamic_cast<tagKxNewsInfo *>(record.data()) : nullptr;
    if (!info) {
        QSharedPointer<tagKxNewsInfo> fresh(new tagKxNewsInfo);
        info = fresh.data();
        // Shares ownership before fresh leaves its scope; without this the record would be
        // destroyed at the end of the block and info would dangle.
        record = fresh;
    }
    // Every field from here on is assigned whatever the element holds, so a reused target keeps
    // none of its former news item values.
    info->post_id = textToInt(childOf(item, "post_id"), -1);
    info->feed_id = textToInt(childOf(item, "feed_id"), -1);
    info->comment_count = textToInt(childOf(item, "comment_count"), 0);
    info->has_read = textToBool(childOf(item, "has_read"), false);
    info->title = textToString(childOf(item, "title"), "");
    info->link = textToString(childOf(item, "link"), "");
    info->image_link = textToString(childOf(item, "image_link"), "");
    info->pubDate = textToString(childOf(item, "pubDate"), "");
    info->description = textToString(childOf(item, "description"), "");
    info->feed_name = textToString(childOf(item, "feed_name"), "");
    info->if_subscribed = textToBool(childOf(item, "if_subscribed"), false);
    info->if_hot = textToBool(childOf(item, "if_hot"), false);
    info->if_collected = textToBool(childOf(item, "if_collected"), false);
    info->if_shared = textToBool(childOf(item, "if_shared"), false);
    return record;
}

QSharedPointer<tagKxBlogItem> parseNewsContent(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxNewsContent> content(new tagKxNewsContent);
    content->post_id = textToInt(childOf(item, "post_id"), -1);
    // A null body has no child elements, so the loop below does not run and the record is returned
    // with its post_id and no segments.
    const QDomElement body = childOf(item, "content");
    // One walk over all child elements keeps texts and images in their common order, which a
    // separate loop for each tag would lose. For example, the children text, image, text give
    // segments of kinds 1, 2, 1. Elements with other tags are skipped, and loose text between the
    // elements is not read.
    for (QDomElement part = body.firstChildElement(); !part.isNull(); part = part.nextSiblingElement()) {
        if (part.tagName() == QLatin1String("text"))
            content->segments.append(qMakePair(part.text(), int(tagKxNewsContent::Text)));
        else if (part.tagName() == QLatin1String("image"))
            content->segments.append(qMakePair(part.text(), int(tagKxNewsContent::Image)));
    }
    return content;
}

QSharedPointer<tagKxBlogItem> parseNewsComment(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxNewsComment> comment(new tagKxNewsComment);
    comment->comment_id = textToInt(childOf(item, "comment_id"), -1);
    comment->comment_date = textToString(childOf(item, "comment_date"), "");
    comment->user_id = textToInt(childOf(item, "user_id"), -1);
    comment->user_name = textToString(childOf(item, "user_name"), "");
    comment->comment_content = textToString(childOf(item, "comment_content"), "");
    comment->face = textToString(childOf(item, "face"), "");
    comment->if_vuser = textToBool(childOf(item, "if_vuser"), false);
    comment->if_attentioned = textToBool(childOf(item, "if_attentioned"), false);
    comment->agent = textToString(childOf(item, "agent"), "");
    return comment;
}

QSharedPointer<tagKxBlogItem> parseNewsShare(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    // The typed pointer stays here so that the share's own fields can be set after parseNewsInfo
    // has filled the inherited ones. The result of that call can be dropped: a share is a
    // tagKxNewsInfo, so the cast there succeeds and this same record is filled.
    QSharedPointer<tagKxNewsShare> share(new tagKxNewsShare);
    // The shared item's fields come from the share element itself.
    parseNewsInfo(item, share);
    share->transfer_id = textToInt(childOf(item, "transfer_id"), -1);
    share->share_content = textToString(childOf(item, "share_content"), "");
    share->share_date = textToString(childOf(item, "share_date"), "");
    share->user_id = textToInt(childOf(item, "user_id"), -1);
    share->user_name = textToString(childOf(item, "user_name"), "");
    return share;
}

QSharedPointer<tagKxBlogItem> parseNewsString(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxNewsString> text(new tagKxNewsString);
    // The value is the text of the item itself, not of a named child; QDomElement::text also
    // gathers the text of nested elements.
    text->value = item.text();
    return text;
}

QSharedPointer<tagKxBlogItem> parseNewsFriendMovement(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxNewsFriendMovement> movement(new tagKxNewsFriendMovement);
    movement->user_id = textToInt(childOf(item, "user_id"), -1);
    movement->user_name = textToString(childOf(item, "user_name"), "");
    movement->user_face = textToString(childOf(item, "user_face"), "");
    movement->action_time = textToString(childOf(item, "action_time"), "");
    movement->action_type = textToString(childOf(item, "action_type"), "");
    // Set before the kinds are examined, so an unknown kind, or a known one without its child
    // element, leaves -1 and an empty title.
    movement->target_id = -1;
    // The kinds are told apart by their exact text.
    if (movement->action_type == QLatin1String("0")) { // a share
        const QDomElement share = childOf(item, "rss_share");
        if (!share.isNull()) {
            movement->target_id = textToInt(childOf(share, "post_id"), -1);
            movement->target_title = textToString(childOf(share, "title"), "");
        }
    } else if (movement->action_type == QLatin1String("2")) { // a feed
        const QDomElement feed = childOf(item, "feed");
        if (!feed.isNull()) {
            // In this kind target_id is a feed_id, while in the other two it is a post_id, so a
            // reader must check action_type before using the number.
            movement->target_id = textToInt(childOf(feed, "feed_id"), -1);
            movement->target_title = textToString(childOf(feed, "feed_name"), "");
        }
    } else if (movement->action_type == QLatin1String("4")) { // a comment
        const QDomElement comment = childOf(item, "rss_comment");
        if (!comment.isNull()) {
            movement->target_id = textToInt(childOf(comment, "post_id"), -1);
            movement->target_title = textToString(childOf(comment, "title"), "");
            // Only this kind fills feed_id and feed_name; for kind "2" the feed's id and name go
            // into target_id and target_title instead.
            movement->feed_id = textToString(childOf(comment, "feed_id"), "");
            movement->feed_name = textToString(childOf(comment, "feed_name"), "");
        }
    }
    return movement;
}

QSharedPointer<tagKxBlogItem> parseNewsPersonalInfo(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxNewsPersonalInfo> info(new tagKxNewsPersonalInfo);
    info->user_id = textToInt(childOf(item, "user_id"), -1);
    info->user_name = textToString(childOf(item, "user_name"), "");
    info->face = textToString(childOf(item, "face"), "");
    info->fancy = textToString(childOf(item, "fancy"), "");
    info->post_count = textToInt(childOf(item, "post_count"), 0);
    info->follower_count = textToInt(childOf(item, "follower_count"), 0);
    info->followee_count = textToInt(childOf(item, "followee_count"), 0);
    info->collect_count = textToInt(childOf(item, "collect_count"), 0);
    info->transfer_count = textToInt(childOf(item, "transfer_count"), 0);
    info->if_follow = textToBool(childOf(item, "if_follow"), false);
    return info;
}

QSharedPointer<tagKxBlogItem> parseNewsSubscribeGroup(const QDomElement &item,
                                                      QSharedPointer<tagKxBlogItem> target)
{
    QSharedPointer<tagKxBlogItem> record = target;
    tagKxNewsSubscribeGroup *group
        = record ? dynamic_cast<tagKxNewsSubscribeGroup *>(record.data()) : nullptr;
    if (!group) {
        QSharedPointer<tagKxNewsSubscribeGroup> fresh(new tagKxNewsSubscribeGroup);
        group = fresh.data();
        // As in parseNewsInfo, record must take its share here, because group is only a raw
        // pointer into the object that fresh owns.
        record = fresh;
    }
    // A hostile tree must not take one stack frame per level without end.
    if (!readSubscribeGroup(item, *group, 1)) {
        // The message gives the limit and not the depth of the tree, since reading stops at the
        // first level beyond it.
        client2::kxlib::kStdFileLog.warn(
            boost::format("Subscription groups nested deeper than %1% levels refused")
            % kMaxSubscribeGroupDepth);
        // A group created here is released with all it had read. A target passed in belongs to the
        // caller and keeps whatever was filled in before the refusal, so a null result does not
        // mean that the target is unchanged.
        return QSharedPointer<tagKxBlogItem>();
    }
    return record;
}

} // namespace blogcommander
} // namespace control
} // namespace client2
