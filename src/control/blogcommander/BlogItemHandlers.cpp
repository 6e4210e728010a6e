/*
 * Turns one XML item element of the micro-blog service into a record. Each handler reads
 * attributes and child-element texts through the value readers, with fallbacks for missing values,
 * and returns the record as a shared pointer to the common base. Blocks that occur under two or
 * three sets of names, such as a post and the post it refers to, share one reading function driven
 * by a table of names. The target argument matters to parseBlogUser alone, which the profile and
 * like-user handlers use to fill the user part of their own records. No state is kept between
 * calls.
 */
#include "control/blogcommander/BlogItemHandlers.h"

#include "control/blogcommander/BlogValueReaders.h"
#include "control/blogcommander/KxBlogRecords.h"

namespace client2 {
namespace control {
namespace blogcommander {

namespace {

// The attribute names of one block of a post: the post's own, or those of
// the item it refers to ("root_post_" + the same name, mostly).
struct PostBodyKeys
{
    // The tables below fill these fields by position. Adding or moving one here needs the same
    // change in kPostKeys and kRootPostKeys, or the names after it shift to the wrong fields
    // without a compile error, as all have the same type. The comment and letter keys work the
    // same way.
    const char *id;
    const char *user_id;
    const char *feed_id;
    const char *transfer_count;
    const char *comment_count;
    const char *is_transfered; // null: not read
    const char *video;
    const char *user_vertified;
    const char *pic;
    const char *origin_pic;
    const char *video_pic;
    const char *video_url;
    const char *at; // null: not read
    const char *agent; // null: not read
    const char *user_head;
    const char *user_nickname;
    const char *content; // element
    const char *is_favor;
    const char *collected_time; // element; null: not read
};

const PostBodyKeys kPostKeys = {"id",
                                "user_id",
                                "feed_id",
                                "transfer_count",
                                "comment_count",
                                "is_transfered",
                                "video",
                                "user_vertified",
                                "pic",
                                "origin_pic",
                                "video_pic",
                                "video_url",
                                "at",
                                "agent",
                                "user_head",
                                "user_nickname",
                                "post_content",
                                "is_favor",
                                "collected_time"};

// Four names are null, so a referred post's is_transfered, at, agent and collected_time stay as
// the new record had them. The content name starts with post_root_post_ and not root_post_, so
// these names cannot be built by adding a prefix.
const PostBodyKeys kRootPostKeys = {"root_post_id",
                                    "root_post_user_id",
                                    "root_post_feed_id",
                                    "root_post_transfer_count",
                                    "root_post_comment_count",
                                    nullptr,
                                    "root_post_video",
                                    "root_post_user_vertified",
                                    "root_post_pic",
                                    "root_post_origin_pic",
                                    "root_post_video_pic",
                                    "root_post_video_url",
                                    nullptr,
                                    nullptr,
                                    "root_post_user_head",
                                    "root_post_user_nickname",
                                    "post_root_post_content",
                                    "root_post_is_favor",
                                    nullptr};

void readPostBody(const QDomElement &item, const PostBodyKeys &keys, tagKxBlogPostBody &body)
{
    // Ids fall back to -1 and counts to 0: a missing transfer_count reads as no transfers, while a
    // missing id stays distinct from an id of 0.
    body.id = attrToInt(attrOf(item, keys.id), -1);
    body.user_id = attrToInt(attrOf(item, keys.user_id), -1);
    body.feed_id = attrToInt(attrOf(item, keys.feed_id), -1);
    body.transfer_count = attrToInt(attrOf(item, keys.transfer_count), 0);
    body.comment_count = attrToInt(attrOf(item, keys.comment_count), 0);
    // A null name is skipped before it reaches attrOf, and the field keeps the value it had in the
    // body.
    if (keys.is_transfered)
        body.is_transfered = attrToBool(attrOf(item, keys.is_transfered), false);
    body.video = attrToBool(attrOf(item, keys.video), false);
    body.user_vertified = attrToBool(attrOf(item, keys.user_vertified), false);
    body.pic = attrToString(attrOf(item, keys.pic), "");
    body.origin_pic = attrToString(attrOf(item, keys.origin_pic), "");
    body.video_pic = attrToString(attrOf(item, keys.video_pic), "");
    body.video_url = attrToString(attrOf(item, keys.video_url), "");
    if (keys.at)
        body.at = attrToString(attrOf(item, keys.at), "");
    if (keys.agent)
        body.agent = attrToString(attrOf(item, keys.agent), "");
    body.user_head = attrToString(attrOf(item, keys.user_head), "");
    body.user_nickname = attrToString(attrOf(item, keys.user_nickname), "");
    body.content = textToString(childOf(item, keys.content), "");
    body.is_favor = attrToBool(attrOf(item, keys.is_favor), false);
    if (keys.collected_time)
        body.collected_time = textToString(childOf(item, keys.collected_time), "");
}

// The keys of a comment's blocks: the comment itself, the commented post
// (type 0) or the answered comment (any other type).
struct CommentBodyKeys
{
    const char *id;
    const char *user_id;
    const char *user_nickname;
    const char *user_head;
    const char *user_vertified;
    const char *content; // element
};

const CommentBodyKeys kCommentKeys
    = {"id", "user_id", "user_nickname", "user_head", "user_vertified", "comment_content"};
const CommentBodyKeys kCommentedPostKeys
    = {"root_post_id",        "root_post_user_id",        "root_post_user_nickname",
       "root_post_user_head", "root_post_user_vertified", "comment_root_post_content"};
// The id comes from post_id, which breaks the root_comment_ pattern of the attribute names after
// it; the body's id is therefore whatever that attribute holds.
const CommentBodyKeys kAnsweredCommentKeys = {"post_id",
                                              "root_comment_user_id",
                                              "root_comment_user_nickname",
                                              "root_comment_user_head",
                                              "root_comment_user_vertified",
                                              "comment_root_comment_content"};

// Fills six fields and leaves the rest of the body alone, so type, which parseBlogComment sets
// beforehand, is not overwritten.
void readCommentBody(const QDomElement &item, const CommentBodyKeys &keys, tagKxBlogPostBody &body)
{
    body.id = attrToInt(attrOf(item, keys.id), -1);
    body.user_id = attrToInt(attrOf(item, keys.user_id), -1);
    body.user_nickname = attrToString(attrOf(item, keys.user_nickname), "");
    body.user_head = attrToString(attrOf(item, keys.user_head), "");
    body.user_vertified = attrToBool(attrOf(item, keys.user_vertified), false);
    body.content = textToString(childOf(item, keys.content), "");
}

// The letter's fields under the given attribute and element names.
struct LetterKeys
{
    const char *id;
    const char *at;
    const char *letter_content; // element
    const char *sender_id;
    const char *sender_nickname;
    const char *sender_head;
    const char *sender_vertified;
    const char *recipient_id;
    const char *recipient_nickname;
    const char *recipient_head;
    const char *recipient_vertified;
};

const LetterKeys kLetterKeys = {"id",
                                "at",
                                "letter_content",
                                "sender_id",
                                "sender_nickname",
                                "sender_head",
                                "sender_vertified",
                                "recipient_id",
                                "recipient_nickname",
                                "recipient_head",
                                "recipient_vertified"};
// These names let a group element carry its own id beside that of the letter inside it: id goes to
// the group and last_letter_id to the letter.
const LetterKeys kLastLetterKeys
    = {"last_letter_id",          "last_letter_at",      "last_letter_content",     "last_sender_id",
       "last_sender_nickname",    "last_sender_head",    "last_sender_vertified",   "last_recipient_id",
       "last_recipient_nickname", "last_recipient_head", "last_recipient_vertified"};

// Writes into a letter owned by the caller, so it serves both a record of its own and the
// last_letter embedded in a group.
void readLetter(const QDomElement &item, const LetterKeys &keys, tagKxBlogLetter &letter)
{
    letter.id = attrToInt(attrOf(item, keys.id), -1);
    letter.at = attrToString(attrOf(item, keys.at), "");
    letter.letter_content = textToString(childOf(item, keys.letter_content), "");
    letter.sender_id = attrToInt(attrOf(item, keys.sender_id), -1);
    letter.sender_nickname = attrToString(attrOf(item, keys.sender_nickname), "");
    letter.sender_head = attrToString(attrOf(item, keys.sender_head), "");
    letter.sender_vertified = attrToBool(attrOf(item, keys.sender_vertified), false);
    letter.recipient_id = attrToInt(attrOf(item, keys.recipient_id), -1);
    letter.recipient_nickname = attrToString(attrOf(item, keys.recipient_nickname), "");
    letter.recipient_head = attrToString(attrOf(item, keys.recipient_head), "");
    letter.recipient_vertified = attrToBool(attrOf(item, keys.recipient_vertified), false);
}

// The names are fixed here because user, profile and like-user elements are read under the same
// ones; all three handlers reach this through parseBlogUser.
void readUser(const QDomElement &item, tagKxBlogUser &user)
{
    user.id = attrToInt(attrOf(item, "id"), -1);
    user.nickname = attrToString(attrOf(item, "nickname"), "");
    user.head = attrToString(attrOf(item, "head"), "");
    user.head_30 = attrToString(attrOf(item, "head_30"), "");
    user.head_50 = attrToString(attrOf(item, "head_50"), "");
    user.head_100 = attrToString(attrOf(item, "head_100"), "");
    user.head_180 = attrToString(attrOf(item, "head_180"), "");
    // Kept as a number, while stocks and topics read the same attribute name as a boolean, so a
    // value such as 2 is preserved here.
    user.is_followed = attrToInt(attrOf(item, "is_followed"), 0);
    user.collect_count = attrToInt(attrOf(item, "collect_count"), 0);
    user.post_count = attrToInt(attrOf(item, "post_count"), 0);
    user.follow_count = attrToInt(attrOf(item, "follow_count"), 0);
    user.fans_count = attrToInt(attrOf(item, "fans_count"), 0);
    user.stock_count = attrToInt(attrOf(item, "stock_count"), 0);
    user.topic_count = attrToInt(attrOf(item, "topic_count"), 0);
    user.last_post_id = attrToInt(attrOf(item, "last_post_id"), -1);
    user.vertified = attrToBool(attrOf(item, "vertified"), false);
    user.area = attrToString(attrOf(item, "area"), "");
    // A missing sex becomes 2 here and in parseBlogUserSetting; change both together, or the same
    // user would read differently in the two records.
    user.sex = attrToInt(attrOf(item, "sex"), 2);
    user.last_post_content = textToString(childOf(item, "user_last_post_content"), "");
    user.good_at = attrToString(attrOf(item, "good_at"), "");
    user.user_type = attrToString(attrOf(item, "user_type"), "");
}

} // namespace

// Reads the same element twice, once under each set of names. root_post is filled even when the
// post refers to nothing: its ids are then -1 and its texts empty, so its presence in the record
// does not mean that a referred post exists.
QSharedPointer<tagKxBlogItem> parseBlogPost(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogPost> post(new tagKxBlogPost);
    readPostBody(item, kPostKeys, post->post);
    readPostBody(item, kRootPostKeys, post->root_post);
    return post;
}

QSharedPointer<tagKxBlogItem> parsePostDetail(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogItem> record = parseBlogPost(item, QSharedPointer<tagKxBlogItem>());
    // The cast needs no test because parseBlogPost creates a tagKxBlogPost on each call. The raw
    // pointer borrows from record, which keeps the object alive until the return.
    tagKxBlogPost *post = static_cast<tagKxBlogPost *>(record.data());
    // A detail carries its texts under names of its own; without them the
    // texts are empty, whatever the post's names hold.
    post->post.content = textToString(childOf(item, "post_detail_content"), "");
    post->root_post.content = textToString(childOf(item, "post_detail_root_post_content"), "");
    return record;
}

// A comment is stored in a post record: post holds the comment itself and root_post the post or
// comment it belongs to.
QSharedPointer<tagKxBlogItem> parseBlogComment(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogPost> comment(new tagKxBlogPost);
    // Read first, because it picks the names for root_post below. Type 0 reads root_post_id and
    // its companions; type 1, or a missing type that falls back to -1, reads post_id and the
    // root_comment_ names.
    comment->post.type = attrToInt(attrOf(item, "type"), -1);
    readCommentBody(item, kCommentKeys, comment->post);
    comment->post.at = attrToString(attrOf(item, "at"), "");
    readCommentBody(item, comment->post.type == 0 ? kCommentedPostKeys : kAnsweredCommentKeys,
                    comment->root_post);
    return comment;
}

// Fills the target in place when it is a user and hands the same object back. This lets
// parseBlogProfile and parseBlogLikeUser have their inherited user fields read by this one
// function.
QSharedPointer<tagKxBlogItem> parseBlogUser(const QDomElement &item, QSharedPointer<tagKxBlogItem> target)
{
    // Only a user (or a record derived from one) can be filled; anything
    // else gets a new user.
    QSharedPointer<tagKxBlogItem> record = target;
    tagKxBlogUser *user = record ? dynamic_cast<tagKxBlogUser *>(record.data()) : nullptr;
    if (!user) {
        // record takes a share before fresh goes out of scope, so the raw pointer user stays valid
        // for readUser.
        QSharedPointer<tagKxBlogUser> fresh(new tagKxBlogUser);
        user = fresh.data();
        record = fresh;
    }
    readUser(item, *user);
    return record;
}

QSharedPointer<tagKxBlogItem> parseBlogProfile(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogProfile> profile(new tagKxBlogProfile);
    // The returned pointer is dropped because it is this same profile. That holds only while
    // tagKxBlogProfile derives from tagKxBlogUser; otherwise the fields would go into a new user
    // that is lost at once.
    parseBlogUser(item, profile);
    profile->rec_type = attrToInt(attrOf(item, "rec_type"), -1);
    profile->comment = textToString(childOf(item, "user_detail_comment"), "");
    // Comes after parseBlogUser, which looks for this text in user_last_post_content; a profile
    // keeps the text of this element, or an empty text without it.
    profile->last_post_content = textToString(childOf(item, "user_detail_last_post_content"), "");
    profile->v_reason = textToString(childOf(item, "user_detail_v_reason"), "");
    return profile;
}

QSharedPointer<tagKxBlogItem> parseBlogLikeUser(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogLikeUser> like(new tagKxBlogLikeUser);
    parseBlogUser(item, like);
    const QDomElement middle = childOf(item, "middle_users");
    // Without a middle_users element the record still has its user part, with a count of 0 and no
    // entries.
    if (middle.isNull()) {
        like->total_count = 0;
        return like;
    }
    // The count is the service's; the entries come from the elements alone.
    like->total_count = attrToInt(attrOf(middle, "total_count"), 0);
    // Walks the middle_user siblings and passes over elements of other names. A total_count of 10
    // with three such elements gives total_count 10 and three entries, so the list must not be
    // indexed by the count.
    for (QDomElement one = childOf(middle, "middle_user"); !one.isNull();
         one = one.nextSiblingElement(QStringLiteral("middle_user"))) {
        tagKxBlogUser user;
        user.id = attrToInt(attrOf(one, "id"), -1);
        user.head = attrToString(attrOf(one, "head"), "");
        user.nickname = attrToString(attrOf(one, "nickname"), "");
        like->middle_users.append(user);
    }
    return like;
}

QSharedPointer<tagKxBlogItem> parseBlogLetter(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogLetter> letter(new tagKxBlogLetter);
    readLetter(item, kLetterKeys, *letter);
    return letter;
}

QSharedPointer<tagKxBlogItem> parseBlogLetterGroup(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogLetterGroup> group(new tagKxBlogLetterGroup);
    group->id = attrToInt(attrOf(item, "id"), -1);
    group->count = attrToInt(attrOf(item, "count"), 0);
    group->unread_count = attrToInt(attrOf(item, "unread_count"), 0);
    readLetter(item, kLastLetterKeys, group->last_letter);
    return group;
}

// Serves list entries and the detail element alike. The intro is looked up under the detail's
// element name, so an item without that element gets an empty intro.
QSharedPointer<tagKxBlogItem> parseBlogStock(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogStock> stock(new tagKxBlogStock);
    stock->market = attrToString(attrOf(item, "market"), "");
    // Kept as text: read as a number, 000001 would become 1.
    stock->code = attrToString(attrOf(item, "code"), "");
    stock->name = attrToString(attrOf(item, "name"), "");
    // Prices and rates are decimals: read as integers, 12.5 would become 0.
    stock->current_price = attrToDouble(attrOf(item, "current_price"), 0.0);
    stock->rate = attrToDouble(attrOf(item, "rate"), 0.0);
    stock->fans_count = attrToInt(attrOf(item, "fans_count"), 0);
    stock->is_followed = attrToBool(attrOf(item, "is_followed"), false);
    stock->icon = attrToString(attrOf(item, "icon"), "");
    stock->posts_count = attrToInt(attrOf(item, "posts_count"), 0);
    stock->intro = textToString(childOf(item, "stock_detail_intro"), "");
    return stock;
}

QSharedPointer<tagKxBlogItem> parseBlogTopic(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogTopic> topic(new tagKxBlogTopic);
    topic->post_count = attrToInt(attrOf(item, "post_count"), 0);
    topic->is_followed = attrToBool(attrOf(item, "is_followed"), false);
    topic->topic_content = textToString(childOf(item, "topic_content"), "");
    topic->icon = attrToString(attrOf(item, "icon"), "");
    topic->intro = textToString(childOf(item, "topic_detail_intro"), "");
    return topic;
}

QSharedPointer<tagKxBlogItem> parseBlogUserSetting(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogUserSetting> setting(new tagKxBlogUserSetting);
    setting->user_id = attrToInt(attrOf(item, "user_id"), -1);
    setting->sex = attrToInt(attrOf(item, "sex"), 2);
    setting->email = attrToString(attrOf(item, "email"), "");
    setting->nickname = attrToString(attrOf(item, "nickname"), "");
    setting->province = attrToString(attrOf(item, "province"), "");
    setting->city = attrToString(attrOf(item, "city"), "");
    setting->birthday = attrToString(attrOf(item, "birthday"), "");
    // The three limits fall back to -1 and not 0, so a missing limit can be told from one sent as
    // 0.
    setting->sex_limit = attrToInt(attrOf(item, "sex_limit"), -1);
    setting->birthday_limit = attrToInt(attrOf(item, "birthday_limit"), -1);
    setting->location_limit = attrToInt(attrOf(item, "location_limit"), -1);
    // An element here; parseBlogUserTip reads an attribute of the same name as a number.
    setting->comment = textToString(childOf(item, "comment"), "");
    return setting;
}

QSharedPointer<tagKxBlogItem> parseBlogUserTip(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogUserTip> tip(new tagKxBlogUserTip);
    tip->comment = attrToInt(attrOf(item, "comment"), 0);
    tip->atme = attrToInt(attrOf(item, "atme"), 0);
    tip->post = attrToInt(attrOf(item, "post"), 0);
    tip->follow = attrToInt(attrOf(item, "follow"), 0);
    tip->letter = attrToInt(attrOf(item, "letter"), 0);
    tip->nickname = attrToString(attrOf(item, "nickname"), "");
    tip->user_vertified = attrToBool(attrOf(item, "user_vertified"), false);
    return tip;
}

QSharedPointer<tagKxBlogItem> parseBlogShortUrl(const QDomElement &item, QSharedPointer<tagKxBlogItem>)
{
    QSharedPointer<tagKxBlogShortUrl> url(new tagKxBlogShortUrl);
    url->short_url_scheme = attrToString(attrOf(item, "short_url_scheme"), "");
    url->short_url_domain = attrToString(attrOf(item, "short_url_domain"), "");
    // text() joins the text of the item and all its descendants, so nested elements lose their
    // tags but keep their words. An item without text gives an empty string.
    url->content = item.text();
    return url;
}

} // namespace blogcommander
} // namespace control
} // namespace client2
