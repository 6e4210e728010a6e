/*
 * Compares parsed blog and news records with the peer elements that describe them, field by field.
 * Each public check casts the record with as(), stops if it is of another kind, and wraps the
 * element in Fields, which looks up the expected value by attribute or child name. Blocks that
 * occur in several records, such as users, letters and news entries, go through shared helpers
 * that take the differing names as arguments. Fields that a handler does not read are compared
 * with their fixed defaults. Results are reported only as gtest failures, so a caller gets nothing
 * back to test.
 */
#include "BlogRecordChecks.h"

#include <gtest/gtest.h>

#include "control/blogcommander/KxBlogRecords.h"
#include "control/blogcommander/KxNewsRecords.h"
#include "support/FloatCompare.h"

using namespace client2::control::blogcommander;
using kxpeer::PeerElement;

namespace kxtest {

namespace {

// One item element's values, each looked up by the name that fills the
// field; a name the element lacks fails the check instead of comparing a
// default with a default.
class Fields
{
public:
    // Keeps a reference and no copy, so the element must outlive this object. A temporary Fields
    // passed to a helper is fine, as it lives until that call has ended.
    explicit Fields(const PeerElement &item)
        : m_item(item)
    {
    }

    // toInt() gives 0 for text that is no number, and so does an empty value. The user handler
    // turns id="" into -1, so an item checked here needs a real number in such an attribute.
    void attrInt(qint32 actual, const char *name) const
    {
        if (present(name)) {
            EXPECT_EQ(actual, m_item.attribute(name).toInt()) << name;
        }
    }
    // Any number but 0 means true: "1" and "2" both expect a set flag, while the word "true" is no
    // number and expects a cleared one.
    void attrFlag(bool actual, const char *name) const
    {
        if (present(name)) {
            EXPECT_EQ(actual, m_item.attribute(name).toInt() != 0)
                << name << " = " << m_item.attribute(name).data();
        }
    }
    void attrText(const QString &actual, const char *name) const
    {
        if (present(name)) {
            EXPECT_EQ(actual, QString::fromUtf8(m_item.attribute(name))) << name;
        }
    }
    // EXPECT_NEARLY takes the expected value first, so the arguments stand the other way round
    // than in this method's parameters.
    void attrDecimal(double actual, const char *name) const
    {
        if (present(name)) {
            EXPECT_NEARLY(m_item.attribute(name).toDouble(), actual) << name;
        }
    }
    // The elem methods work like the attr ones but read the text of a child element. A child that
    // is there but empty passes the presence check and expects 0, a cleared flag or an empty text.
    void elemInt(qint32 actual, const char *name) const
    {
        if (child(name)) {
            EXPECT_EQ(actual, m_item.childText(name).toInt()) << name;
        }
    }
    void elemFlag(bool actual, const char *name) const
    {
        if (child(name)) {
            EXPECT_EQ(actual, m_item.childText(name).toInt() != 0) << name;
        }
    }
    void elemText(const QString &actual, const char *name) const
    {
        if (child(name)) {
            EXPECT_EQ(actual, QString::fromUtf8(m_item.childText(name))) << name;
        }
    }
    const PeerElement &item() const { return m_item; }

private:
    // Reports a missing name without ending the test and tells the caller to skip the comparison.
    // The remaining fields are still checked, so one run shows every missing name.
    bool present(const char *name) const
    {
        const bool found = m_item.hasAttribute(name);
        EXPECT_TRUE(found) << "the item has no attribute " << name;
        return found;
    }
    bool child(const char *name) const
    {
        const bool found = m_item.child(name) != nullptr;
        EXPECT_TRUE(found) << "the item has no element " << name;
        return found;
    }

    const PeerElement &m_item;
};

// A null record also ends here as a failure, since dynamic_cast gives null for it. The result must
// be tested before use, because EXPECT does not return from the caller. Records of a derived type
// pass the cast.
template<class Record> const Record *as(const BlogItem *record)
{
    const Record *typed = dynamic_cast<const Record *>(record);
    EXPECT_NE(typed, nullptr) << "another record kind";
    return typed;
}

// Checks both blocks of a post. List items and details share their attribute names and differ only
// in the two elements that hold the texts, so those names are passed in.
void checkPostBlocks(const tagKxBlogPost &post, const Fields &f, const char *content, const char *rootContent)
{
    const tagKxBlogPostBody &p = post.post;
    f.attrInt(p.id, "id");
    f.attrInt(p.user_id, "user_id");
    f.attrInt(p.feed_id, "feed_id");
    f.attrInt(p.transfer_count, "transfer_count");
    f.attrInt(p.comment_count, "comment_count");
    // Post handlers do not read a type, so 0 is expected whatever the item carries.
    EXPECT_EQ(p.type, 0);
    f.attrFlag(p.is_transfered, "is_transfered");
    f.attrFlag(p.video, "video");
    f.attrFlag(p.user_vertified, "user_vertified");
    f.attrText(p.pic, "pic");
    f.attrText(p.origin_pic, "origin_pic");
    f.attrText(p.video_pic, "video_pic");
    f.attrText(p.video_url, "video_url");
    f.attrText(p.at, "at");
    f.attrText(p.agent, "agent");
    f.attrText(p.user_head, "user_head");
    f.attrText(p.user_nickname, "user_nickname");
    f.elemText(p.content, content);
    f.attrFlag(p.is_favor, "is_favor");
    f.elemText(p.collected_time, "collected_time");

    // The reposted post lies in the same element under names that start with root_post_. Fields
    // without such a name, namely type, is_transfered, at, agent and collected_time, must keep
    // their defaults. A value there would mean that the outer post's data had leaked into this
    // block.
    const tagKxBlogPostBody &r = post.root_post;
    f.attrInt(r.id, "root_post_id");
    f.attrInt(r.user_id, "root_post_user_id");
    f.attrInt(r.feed_id, "root_post_feed_id");
    f.attrInt(r.transfer_count, "root_post_transfer_count");
    f.attrInt(r.comment_count, "root_post_comment_count");
    EXPECT_EQ(r.type, 0);
    EXPECT_FALSE(r.is_transfered);
    f.attrFlag(r.video, "root_post_video");
    f.attrFlag(r.user_vertified, "root_post_user_vertified");
    f.attrText(r.pic, "root_post_pic");
    f.attrText(r.origin_pic, "root_post_origin_pic");
    f.attrText(r.video_pic, "root_post_video_pic");
    f.attrText(r.video_url, "root_post_video_url");
    EXPECT_TRUE(r.at.isEmpty());
    EXPECT_TRUE(r.agent.isEmpty());
    f.attrText(r.user_head, "root_post_user_head");
    f.attrText(r.user_nickname, "root_post_user_nickname");
    f.elemText(r.content, rootContent);
    f.attrFlag(r.is_favor, "root_post_is_favor");
    EXPECT_TRUE(r.collected_time.isEmpty());

    EXPECT_EQ(post.getId(), p.id);
}

// Covers the part that users, profiles and like users have in common. The last post's text comes
// from a differently named element in a profile, so the caller gives the name. v_reason is left to
// the callers, because a plain user expects it empty and a profile expects a text.
void checkUserFields(const tagKxBlogUser &user, const Fields &f, const char *lastPostContent)
{
    f.attrInt(user.id, "id");
    f.attrText(user.nickname, "nickname");
    f.attrText(user.head, "head");
    f.attrText(user.head_30, "head_30");
    f.attrText(user.head_50, "head_50");
    f.attrText(user.head_100, "head_100");
    f.attrText(user.head_180, "head_180");
    f.attrInt(user.is_followed, "is_followed");
    f.attrInt(user.collect_count, "collect_count");
    f.attrInt(user.post_count, "post_count");
    f.attrInt(user.follow_count, "follow_count");
    f.attrInt(user.fans_count, "fans_count");
    f.attrInt(user.stock_count, "stock_count");
    f.attrInt(user.topic_count, "topic_count");
    f.attrInt(user.last_post_id, "last_post_id");
    f.attrFlag(user.vertified, "vertified");
    f.attrText(user.area, "area");
    f.attrInt(user.sex, "sex");
    f.elemText(user.last_post_content, lastPostContent);
    f.attrText(user.good_at, "good_at");
    f.attrText(user.user_type, "user_type");
    EXPECT_EQ(user.getId(), user.id);
}

// The order of names is fixed: index 2 is a child element, the other ten are attributes. An array
// parameter is really a pointer, so the compiler does not check the length, and a caller must
// supply all 11 names. Index 3, for example, is "sender_id" for a letter and "last_sender_id" for
// a group.
void checkLetterFields(const tagKxBlogLetter &letter, const Fields &f, const char *const names[11])
{
    f.attrInt(letter.id, names[0]);
    f.attrText(letter.at, names[1]);
    f.elemText(letter.letter_content, names[2]);
    f.attrInt(letter.sender_id, names[3]);
    f.attrText(letter.sender_nickname, names[4]);
    f.attrText(letter.sender_head, names[5]);
    f.attrFlag(letter.sender_vertified, names[6]);
    f.attrInt(letter.recipient_id, names[7]);
    f.attrText(letter.recipient_nickname, names[8]);
    f.attrText(letter.recipient_head, names[9]);
    f.attrFlag(letter.recipient_vertified, names[10]);
}

// News values are child elements, not attributes as in the blog records. getId() is not checked
// here, since a share reuses these fields but reports another id.
void checkNewsInfoFields(const tagKxNewsInfo &info, const Fields &f)
{
    f.elemInt(info.post_id, "post_id");
    f.elemInt(info.feed_id, "feed_id");
    f.elemInt(info.comment_count, "comment_count");
    f.elemFlag(info.has_read, "has_read");
    f.elemText(info.title, "title");
    f.elemText(info.link, "link");
    f.elemText(info.image_link, "image_link");
    f.elemText(info.description, "description");
    f.elemText(info.pubDate, "pubDate");
    f.elemText(info.feed_name, "feed_name");
    f.elemFlag(info.if_subscribed, "if_subscribed");
    f.elemFlag(info.if_hot, "if_hot");
    f.elemFlag(info.if_collected, "if_collected");
    f.elemFlag(info.if_shared, "if_shared");
}

// Checks a group's own values, then its feeds, then its nested groups by calling itself.
void checkGroup(const tagKxNewsSubscribeGroup &group, const PeerElement &item)
{
    const Fields f(item);
    f.elemInt(group.group_id, "group_id");
    f.elemText(group.group_name, "group_name");
    EXPECT_EQ(group.getId(), group.group_id);
    const auto feeds = item.childrenNamed("feed");
    // Both lists are indexed together below, so a differing size has to end this call first. The
    // i-th record is matched with the i-th element, which makes the order part of the check.
    ASSERT_EQ(group.feeds.size(), int(feeds.size()));
    for (int i = 0; i < group.feeds.size(); ++i) {
        const Fields feed(*feeds[std::size_t(i)]);
        const tagKxNewsChannel &channel = *group.feeds[i];
        feed.elemInt(channel.feed_id, "feed_id");
        // Inside a group the channel's title comes from feed_name, whereas a channel item of its
        // own has a title element.
        feed.elemText(channel.title, "feed_name");
        feed.elemInt(channel.unread_count, "unread_count");
        // A feed inside a group gives just an id, a name and an unread count. These two stay at
        // their defaults, even though a channel item fills them.
        EXPECT_EQ(channel.subscribe_count, 0);
        EXPECT_FALSE(channel.if_subscribed);
    }
    const auto groups = item.childrenNamed("feed_group");
    ASSERT_EQ(group.groups.size(), int(groups.size()));
    // The recursion ends at a group without feed_group children. A failed size check ends only the
    // nested call it occurs in, and the loop goes on with the next group.
    for (int i = 0; i < group.groups.size(); ++i)
        checkGroup(*group.groups[i], *groups[std::size_t(i)]);
}

} // namespace

void checkPost(const BlogItem *record, const PeerElement &item)
{
    if (const auto *post = as<tagKxBlogPost>(record))
        checkPostBlocks(*post, Fields(item), "post_content", "post_root_post_content");
}

// A detail has its own text elements, so a handler that reads the list item's names fails here.
void checkPostDetail(const BlogItem *record, const PeerElement &item)
{
    if (const auto *post = as<tagKxBlogPost>(record))
        checkPostBlocks(*post, Fields(item), "post_detail_content", "post_detail_root_post_content");
}

// A comment is kept in a post record: post holds the comment itself and root_post holds what it
// answers. The names that fill root_post depend on the comment's type.
void checkComment(const BlogItem *record, const PeerElement &item)
{
    const auto *comment = as<tagKxBlogPost>(record);
    if (!comment)
        return;
    const Fields f(item);
    // The type may be absent, so it is read directly and not through Fields, which would report a
    // failure. Absent means -1, and that takes the comment branch below.
    const bool typed = item.hasAttribute("type");
    const qint32 type = typed ? item.attribute("type").toInt() : -1;
    const tagKxBlogPostBody &p = comment->post;
    EXPECT_EQ(p.type, type);
    f.attrInt(p.id, "id");
    f.attrInt(p.user_id, "user_id");
    f.attrText(p.user_nickname, "user_nickname");
    f.attrText(p.user_head, "user_head");
    f.attrFlag(p.user_vertified, "user_vertified");
    f.attrText(p.at, "at");
    f.elemText(p.content, "comment_content");

    // Type 0 answers a post, any other type a comment.
    const tagKxBlogPostBody &r = comment->root_post;
    const bool onPost = type == 0;
    // With type 0 the id comes from root_post_id and the user from root_post_user_id. With type 1
    // they come from post_id and root_comment_user_id. The id of the second case does not follow
    // the root_comment_ pattern of its neighbours.
    f.attrInt(r.id, onPost ? "root_post_id" : "post_id");
    f.attrInt(r.user_id, onPost ? "root_post_user_id" : "root_comment_user_id");
    f.attrText(r.user_nickname, onPost ? "root_post_user_nickname" : "root_comment_user_nickname");
    f.attrText(r.user_head, onPost ? "root_post_user_head" : "root_comment_user_head");
    f.attrFlag(r.user_vertified, onPost ? "root_post_user_vertified" : "root_comment_user_vertified");
    f.elemText(r.content, onPost ? "comment_root_post_content" : "comment_root_comment_content");

    // The rest of a comment is not read.
    for (const tagKxBlogPostBody *body : {&p, &r}) {
        EXPECT_EQ(body->feed_id, 0);
        EXPECT_EQ(body->transfer_count, 0);
        EXPECT_FALSE(body->is_favor);
        EXPECT_TRUE(body->pic.isEmpty());
        EXPECT_TRUE(body->agent.isEmpty());
    }
    // Checked for the answered block alone, because the comment's own at is read from the item.
    EXPECT_TRUE(r.at.isEmpty());
    EXPECT_EQ(comment->getId(), p.id);
}

void checkUser(const BlogItem *record, const PeerElement &item)
{
    if (const auto *user = as<tagKxBlogUser>(record)) {
        checkUserFields(*user, Fields(item), "user_last_post_content");
        // Only a profile has an element for this text, so a plain user must leave it empty.
        EXPECT_TRUE(user->v_reason.isEmpty());
    }
}

void checkProfile(const BlogItem *record, const PeerElement &item)
{
    const auto *profile = as<tagKxBlogProfile>(record);
    if (!profile)
        return;
    const Fields f(item);
    // The detail's own element replaces the user's last post.
    checkUserFields(*profile, f, "user_detail_last_post_content");
    f.elemText(profile->v_reason, "user_detail_v_reason");
    // rec_type and comment exist only in the profile; the user part above is the same as for a
    // plain user apart from the last post's element.
    f.attrInt(profile->rec_type, "rec_type");
    f.elemText(profile->comment, "user_detail_comment");
}

// A like user is a user with a list of further users below middle_users. That element must be
// present, otherwise the check ends with a failure before it is dereferenced.
void checkLikeUser(const BlogItem *record, const PeerElement &item)
{
    const auto *like = as<tagKxBlogLikeUser>(record);
    if (!like)
        return;
    checkUserFields(*like, Fields(item), "user_last_post_content");
    const PeerElement *middle = item.child("middle_users");
    ASSERT_NE(middle, nullptr);
    // The count is compared with the attribute and never with the list's length; the two may
    // differ.
    EXPECT_EQ(like->total_count, middle->attribute("total_count").toInt());
    const auto users = middle->childrenNamed("middle_user");
    ASSERT_EQ(like->middle_users.size(), int(users.size()));
    for (int i = 0; i < like->middle_users.size(); ++i) {
        const Fields f(*users[std::size_t(i)]);
        const tagKxBlogUser &user = like->middle_users[i];
        f.attrInt(user.id, "id");
        f.attrText(user.head, "head");
        f.attrText(user.nickname, "nickname");
        // Middle users get just the three values above. Their sex stays 0, not the 2 that a full
        // user has without the attribute.
        EXPECT_EQ(user.sex, 0);
    }
}

void checkLetter(const BlogItem *record, const PeerElement &item)
{
    // The order must match the indexes used in checkLetterFields: swapping two names would compare
    // fields with the wrong values.
    static const char *const kNames[11] = {"id",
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
    if (const auto *letter = as<tagKxBlogLetter>(record)) {
        checkLetterFields(*letter, Fields(item), kNames);
        EXPECT_EQ(letter->getId(), letter->id);
    }
}

void checkLetterGroup(const BlogItem *record, const PeerElement &item)
{
    // Same order as for a single letter, with names that place last_ before the party, as in
    // "last_sender_head", and last_letter_ before the letter's own values.
    static const char *const kNames[11]
        = {"last_letter_id",          "last_letter_at",      "last_letter_content",     "last_sender_id",
           "last_sender_nickname",    "last_sender_head",    "last_sender_vertified",   "last_recipient_id",
           "last_recipient_nickname", "last_recipient_head", "last_recipient_vertified"};
    const auto *group = as<tagKxBlogLetterGroup>(record);
    if (!group)
        return;
    const Fields f(item);
    f.attrInt(group->id, "id");
    f.attrInt(group->count, "count");
    f.attrInt(group->unread_count, "unread_count");
    checkLetterFields(group->last_letter, f, kNames);
    // The group reports its own id, not that of its last letter.
    EXPECT_EQ(group->getId(), group->id);
}

void checkStock(const BlogItem *record, const PeerElement &item)
{
    const auto *stock = as<tagKxBlogStock>(record);
    if (!stock)
        return;
    const Fields f(item);
    f.attrText(stock->market, "market");
    f.attrText(stock->code, "code");
    f.attrText(stock->name, "name");
    // Price and rate are compared as decimals, so a handler that cut them to whole numbers would
    // fail for a value such as 12.5.
    f.attrDecimal(stock->current_price, "current_price");
    f.attrDecimal(stock->rate, "rate");
    f.attrInt(stock->fans_count, "fans_count");
    f.attrFlag(stock->is_followed, "is_followed");
    f.attrText(stock->icon, "icon");
    f.attrInt(stock->posts_count, "posts_count");
    f.elemText(stock->intro, "stock_detail_intro");
    // The record has no number of its own to serve as an id, so 0 is expected even for a filled
    // stock.
    EXPECT_EQ(stock->getId(), 0);
}

// The topic's name is its content element and not an attribute, while its icon and count are
// attributes. Like a stock, a topic reports 0 as its id.
void checkTopic(const BlogItem *record, const PeerElement &item)
{
    const auto *topic = as<tagKxBlogTopic>(record);
    if (!topic)
        return;
    const Fields f(item);
    f.attrInt(topic->post_count, "post_count");
    f.attrFlag(topic->is_followed, "is_followed");
    f.elemText(topic->topic_content, "topic_content");
    f.attrText(topic->icon, "icon");
    f.elemText(topic->intro, "topic_detail_intro");
    EXPECT_EQ(topic->getId(), 0);
}

void checkUserSetting(const BlogItem *record, const PeerElement &item)
{
    const auto *setting = as<tagKxBlogUserSetting>(record);
    if (!setting)
        return;
    const Fields f(item);
    f.attrInt(setting->user_id, "user_id");
    f.attrInt(setting->sex, "sex");
    f.attrText(setting->email, "email");
    f.attrText(setting->nickname, "nickname");
    f.attrText(setting->province, "province");
    f.attrText(setting->city, "city");
    f.attrText(setting->birthday, "birthday");
    f.attrInt(setting->sex_limit, "sex_limit");
    f.attrInt(setting->birthday_limit, "birthday_limit");
    f.attrInt(setting->location_limit, "location_limit");
    f.elemText(setting->comment, "comment");
    // The settings belong to a user and have no separate id, so user_id is reported.
    EXPECT_EQ(setting->getId(), setting->user_id);
}

void checkUserTip(const BlogItem *record, const PeerElement &item)
{
    const auto *tip = as<tagKxBlogUserTip>(record);
    if (!tip)
        return;
    const Fields f(item);
    f.attrInt(tip->comment, "comment");
    f.attrInt(tip->atme, "atme");
    f.attrInt(tip->post, "post");
    f.attrInt(tip->follow, "follow");
    f.attrInt(tip->letter, "letter");
    f.attrText(tip->nickname, "nickname");
    f.attrFlag(tip->user_vertified, "user_vertified");
    // The tip holds only counters and the user's name and flag, so there is no id to report.
    EXPECT_EQ(tip->getId(), 0);
}

void checkShortUrl(const BlogItem *record, const PeerElement &item)
{
    const auto *url = as<tagKxBlogShortUrl>(record);
    if (!url)
        return;
    const Fields f(item);
    f.attrText(url->short_url_scheme, "short_url_scheme");
    f.attrText(url->short_url_domain, "short_url_domain");
    // The whole text of the element, its children's included.
    QByteArray text = item.text;
    // Adds the text of the direct children, in their order, after the element's own text; deeper
    // levels are not added. Text "ab" with one child "cd" expects "abcd". The bytes are joined
    // first and decoded from UTF-8 once.
    for (const PeerElement &child : item.children)
        text += child.text;
    EXPECT_EQ(url->content, QString::fromUtf8(text));
}

// Here the channel is an item of its own, with its title and subscription values given. Its unread
// count must stay 0, the reverse of a feed inside a group.
void checkNewsChannel(const BlogItem *record, const PeerElement &item)
{
    const auto *channel = as<tagKxNewsChannel>(record);
    if (!channel)
        return;
    const Fields f(item);
    f.elemInt(channel->feed_id, "feed_id");
    f.elemText(channel->usertype, "usertype");
    f.elemText(channel->title, "title");
    f.elemText(channel->description, "description");
    f.elemText(channel->link, "link");
    f.elemText(channel->language, "language");
    f.elemText(channel->pubDate, "pubDate");
    f.elemInt(channel->subscribe_count, "subscribe_count");
    // Read only inside a subscription group.
    EXPECT_EQ(channel->unread_count, 0);
    f.elemFlag(channel->if_subscribed, "if_subscribed");
    f.elemText(channel->logo, "logo");
    EXPECT_EQ(channel->getId(), channel->feed_id);
}

void checkNewsInfo(const BlogItem *record, const PeerElement &item)
{
    if (const auto *info = as<tagKxNewsInfo>(record)) {
        checkNewsInfoFields(*info, Fields(item));
        // Holds for a plain news entry; a share is built on the same fields but reports its
        // transfer_id.
        EXPECT_EQ(info->getId(), info->post_id);
    }
}

void checkNewsContent(const BlogItem *record, const PeerElement &item)
{
    const auto *content = as<tagKxNewsContent>(record);
    if (!content)
        return;
    Fields(item).elemInt(content->post_id, "post_id");
    // Builds the expected segments from the item: kind 1 for a text part, kind 2 for an image,
    // with parts of other names skipped. A text "a", an image "b" and a text "c" give ("a", 1),
    // ("b", 2), ("c", 1). Without a content element the list stays empty.
    QVector<QPair<QString, int>> expected;
    if (const PeerElement *body = item.child("content")) {
        for (const PeerElement &part : body->children) {
            if (part.name == "text")
                expected.append(qMakePair(QString::fromUtf8(part.text), 1));
            else if (part.name == "image")
                expected.append(qMakePair(QString::fromUtf8(part.text), 2));
        }
    }
    // Compares the lists as a whole, so the order of the parts and their number must match too.
    EXPECT_EQ(content->segments, expected);
    EXPECT_EQ(content->getId(), content->post_id);
}

void checkNewsComment(const BlogItem *record, const PeerElement &item)
{
    const auto *comment = as<tagKxNewsComment>(record);
    if (!comment)
        return;
    const Fields f(item);
    f.elemInt(comment->comment_id, "comment_id");
    f.elemText(comment->comment_date, "comment_date");
    f.elemInt(comment->user_id, "user_id");
    f.elemText(comment->user_name, "user_name");
    f.elemText(comment->face, "face");
    f.elemText(comment->comment_content, "comment_content");
    f.elemFlag(comment->if_vuser, "if_vuser");
    f.elemFlag(comment->if_attentioned, "if_attentioned");
    f.elemText(comment->agent, "agent");
    // The comment reports its own id, not the id of the user who wrote it.
    EXPECT_EQ(comment->getId(), comment->comment_id);
}

void checkNewsShare(const BlogItem *record, const PeerElement &item)
{
    const auto *share = as<tagKxNewsShare>(record);
    if (!share)
        return;
    const Fields f(item);
    checkNewsInfoFields(*share, f);
    f.elemInt(share->transfer_id, "transfer_id");
    f.elemText(share->share_content, "share_content");
    f.elemText(share->share_date, "share_date");
    f.elemInt(share->user_id, "user_id");
    f.elemText(share->user_name, "user_name");
    // Two shares of one entry have the same post_id, so the id reported is that of the share
    // itself.
    EXPECT_EQ(share->getId(), share->transfer_id);
}

void checkNewsString(const BlogItem *record, const PeerElement &item)
{
    if (const auto *text = as<tagKxNewsString>(record)) {
        // The value is the text of the item element itself, not of a child.
        EXPECT_EQ(text->value, QString::fromUtf8(item.text));
        EXPECT_EQ(text->getId(), 0);
    }
}

// A movement names an action, and the action type decides which child element describes its
// target. The check first picks that child, then compares the target's id and title, then the feed
// values that only one type has.
void checkMovement(const BlogItem *record, const PeerElement &item)
{
    const auto *movement = as<tagKxNewsFriendMovement>(record);
    if (!movement)
        return;
    const Fields f(item);
    f.elemInt(movement->user_id, "user_id");
    f.elemText(movement->user_name, "user_name");
    f.elemText(movement->user_face, "user_face");
    f.elemText(movement->action_time, "action_time");
    f.elemText(movement->action_type, "action_type");
    const QByteArray type = item.childText("action_type");
    // Types 0, 2 and 4 have a target element; the text must match exactly. Any other type has
    // none, and the record then expects a target_id of -1 and an empty title.
    const char *target = type == "0" ? "rss_share"
        : type == "2"                ? "feed"
        : type == "4"                ? "rss_comment"
                                     : nullptr;
    if (!target) {
        EXPECT_EQ(movement->target_id, -1);
        EXPECT_TRUE(movement->target_title.isEmpty());
    } else {
        const PeerElement *acted = item.child(target);
        ASSERT_NE(acted, nullptr);
        const Fields a(*acted);
        // A feed target uses feed_id and feed_name, the other two use post_id and title. For type
        // 2 a feed_id of 7 therefore expects a target_id of 7.
        a.elemInt(movement->target_id, type == "2" ? "feed_id" : "post_id");
        a.elemText(movement->target_title, type == "2" ? "feed_name" : "title");
    }
    if (type == "4") {
        // Type 4 has already passed the assertion on this same child above, which would have ended
        // the function, so the pointer is not null here.
        const Fields a(*item.child("rss_comment"));
        // The movement keeps feed_id as text, unlike the other records, so it is compared as text
        // and is empty when not given.
        a.elemText(movement->feed_id, "feed_id");
        a.elemText(movement->feed_name, "feed_name");
    } else {
        EXPECT_TRUE(movement->feed_id.isEmpty());
        EXPECT_TRUE(movement->feed_name.isEmpty());
    }
    // Follows the target, not the user who acted, so it is -1 for an action without a target.
    EXPECT_EQ(movement->getId(), movement->target_id);
}

// The personal page of a news user. Its values are child elements, and if_follow is a flag here
// while a blog user keeps is_followed as a number.
void checkPersonalInfo(const BlogItem *record, const PeerElement &item)
{
    const auto *info = as<tagKxNewsPersonalInfo>(record);
    if (!info)
        return;
    const Fields f(item);
    f.elemInt(info->user_id, "user_id");
    f.elemText(info->user_name, "user_name");
    f.elemText(info->face, "face");
    f.elemText(info->fancy, "fancy");
    f.elemFlag(info->if_follow, "if_follow");
    f.elemInt(info->collect_count, "collect_count");
    f.elemInt(info->post_count, "post_count");
    f.elemInt(info->followee_count, "followee_count");
    f.elemInt(info->follower_count, "follower_count");
    f.elemInt(info->transfer_count, "transfer_count");
    EXPECT_EQ(info->getId(), info->user_id);
}

// Starts the recursive check at the outermost group; the item itself is that group's element.
void checkSubscribeGroup(const BlogItem *record, const PeerElement &item)
{
    if (const auto *group = as<tagKxNewsSubscribeGroup>(record))
        checkGroup(*group, item);
}

} // namespace kxtest
