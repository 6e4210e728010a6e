/*
 * Feeds small XML items to the blog reply handlers and checks the typed records that come back.
 * Most tests pass through one helper, which parses the bytes, calls the handler on the root
 * element and narrows the shared base record to the expected kind. The expectations fix the
 * defaults for absent or empty children, the way bad numbers and flags are read, and which field
 * serves as a record's id. The last test also runs whole replies through the document reader, to
 * show that a refused item refuses the reply.
 */
#include "control/blogcommander/NewsItemHandlers.h"

#include <string>

#include <gtest/gtest.h>

#include <QDomDocument>

#include "control/blogcommander/BlogReplyParser.h"
#include "control/blogcommander/KxNewsRecords.h"
#include "peers/BlogPeerDocuments.h"
#include "support/CapturingAppender.h"

using namespace client2::control::blogcommander;
using kxpeer::PeerElement;

namespace {

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
// returning void. A failed step therefore still runs on to the return: a null item casts to a null
// record, so callers must ASSERT_TRUE the result before they dereference it.
template<class Record> QSharedPointer<Record> handle(ItemHandler handler, const QByteArray &xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml)) << xml.constData();
    const QSharedPointer<tagKxBlogItem> item = handler(document.documentElement(), {});
    EXPECT_TRUE(item);
    const QSharedPointer<Record> record = item.dynamicCast<Record>();
    EXPECT_TRUE(record) << "another record kind";
    return record;
}

// Takes the base record by reference, so the same checks serve both a plain post and the post
// fields inside a share. Ids default to -1, counts to 0, flags to false and texts to empty.
void expectInfoDefaults(const tagKxNewsInfo &info)
{
    EXPECT_EQ(info.post_id, -1);
    EXPECT_EQ(info.feed_id, -1);
    EXPECT_EQ(info.comment_count, 0);
    for (bool flag : {info.has_read, info.if_subscribed, info.if_hot, info.if_collected, info.if_shared})
        EXPECT_FALSE(flag);
    for (const QString &text :
         {info.title, info.link, info.image_link, info.description, info.pubDate, info.feed_name})
        EXPECT_TRUE(text.isEmpty());
}

TEST(NewsItemHandlersTest, ItemsWithoutChildrenGiveTheDefaults)
{
    const auto channel = handle<tagKxNewsChannel>(parseNewsChannel, "<channel/>");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->feed_id, -1);
    // The generic id mirrors feed_id, so a channel without one reports -1 through both.
    EXPECT_EQ(channel->getId(), -1);
    EXPECT_EQ(channel->subscribe_count, 0);
    EXPECT_EQ(channel->unread_count, 0);
    EXPECT_FALSE(channel->if_subscribed);
    for (const QString &text : {channel->usertype, channel->title, channel->description, channel->link,
                                channel->language, channel->pubDate, channel->logo})
        EXPECT_TRUE(text.isEmpty());

    const auto info = handle<tagKxNewsInfo>(parseNewsInfo, "<rss_post/>");
    ASSERT_TRUE(info);
    expectInfoDefaults(*info);

    const auto content = handle<tagKxNewsContent>(parseNewsContent, "<news_content/>");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->getId(), -1);
    EXPECT_TRUE(content->segments.isEmpty());

    const auto comment = handle<tagKxNewsComment>(parseNewsComment, "<rss_comment/>");
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->comment_id, -1);
    EXPECT_EQ(comment->user_id, -1);
    EXPECT_FALSE(comment->if_vuser || comment->if_attentioned);
    EXPECT_TRUE(comment->comment_date.isEmpty() && comment->user_name.isEmpty() && comment->face.isEmpty()
                && comment->comment_content.isEmpty() && comment->agent.isEmpty());

    const auto share = handle<tagKxNewsShare>(parseNewsShare, "<rss_share/>");
    ASSERT_TRUE(share);
    expectInfoDefaults(*share);
    EXPECT_EQ(share->transfer_id, -1);
    EXPECT_EQ(share->user_id, -1);
    EXPECT_TRUE(share->share_content.isEmpty() && share->share_date.isEmpty() && share->user_name.isEmpty());

    const auto text = handle<tagKxNewsString>(parseNewsString, "<group_id/>");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->value.isEmpty());
    // A plain string record has the id 0 even when it is empty, unlike the other records here,
    // whose missing id shows as -1.
    EXPECT_EQ(text->getId(), 0);

    const auto movement = handle<tagKxNewsFriendMovement>(parseNewsFriendMovement, "<movement/>");
    ASSERT_TRUE(movement);
    EXPECT_EQ(movement->user_id, -1);
    EXPECT_EQ(movement->target_id, -1);
    // In a movement feed_id is text, so its default is an empty string and not the -1 that posts
    // and channels use.
    EXPECT_TRUE(movement->user_name.isEmpty() && movement->action_type.isEmpty()
                && movement->target_title.isEmpty() && movement->feed_id.isEmpty());

    const auto person = handle<tagKxNewsPersonalInfo>(parseNewsPersonalInfo, "<rss_personal_info/>");
    ASSERT_TRUE(person);
    EXPECT_EQ(person->user_id, -1);
    for (qint32 count : {person->collect_count, person->post_count, person->followee_count,
                         person->follower_count, person->transfer_count})
        EXPECT_EQ(count, 0);
    EXPECT_FALSE(person->if_follow);
    EXPECT_TRUE(person->user_name.isEmpty() && person->face.isEmpty() && person->fancy.isEmpty());

    const auto group = handle<tagKxNewsSubscribeGroup>(parseNewsSubscribeGroup, "<feed_groups/>");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->group_id, -1);
    EXPECT_TRUE(group->group_name.isEmpty() && group->feeds.isEmpty() && group->groups.isEmpty());
}

TEST(NewsItemHandlersTest, EmptyElementsGiveTheDefaultsAndBadNumbersZero)
{
    // Separates a child that is present but empty from one that holds a bad number. The empty
    // post_id counts as absent and keeps -1, while the "x" in feed_id is converted and becomes 0.
    const auto info
        = handle<tagKxNewsInfo>(parseNewsInfo,
                                "<rss_post><post_id></post_id><feed_id>x</feed_id><has_read>true</has_read>"
                                "<if_hot>2</if_hot><title></title></rss_post>");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->post_id, -1);
    EXPECT_EQ(info->feed_id, 0);
    // Flags are read as numbers: "true" is not one and gives 0, hence false, while the "2" of
    // if_hot is non-zero and sets its flag.
    EXPECT_FALSE(info->has_read);
    EXPECT_TRUE(info->if_hot);
    EXPECT_TRUE(info->title.isEmpty());
}

TEST(NewsItemHandlersTest, ContentSegmentsKeepTheirOrderAndKind)
{
    // Each letter of the second argument makes one part of the content. Of the six in "tvitxi"
    // only the two t's and two i's come back as segments, so v and x must vanish without leaving a
    // gap or disturbing the order.
    const auto content
        = handle<tagKxNewsContent>(parseNewsContent, kxpeer::newsContentItem(31, "tvitxi").toXml());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->getId(), 31);
    // Fatal, because the loop below indexes four segments.
    ASSERT_EQ(content->segments.size(), 4);
    // Kind 1 marks a paragraph and kind 2 an image link, as the texts beside them show.
    const int kinds[] = {1, 2, 1, 2};
    // The number in each text is the letter's position in "tvitxi": t at 0, i at 2, t at 3, i at
    // 5. The non-ASCII part is spelled as UTF-8 bytes, which is why the comparison goes through
    // fromUtf8.
    const char *texts[] = {"paragraph 0 \xE6\x96\xB0\xE9\x97\xBB", "http://img.kx/2.png",
                           "paragraph 3 \xE6\x96\xB0\xE9\x97\xBB", "http://img.kx/5.png"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(content->segments[i].second, kinds[i]);
        EXPECT_EQ(content->segments[i].first, QString::fromUtf8(texts[i]));
    }
}

TEST(NewsItemHandlersTest, AShareIsKnownByItsTransferIdAndKeepsThePost)
{
    const auto share = handle<tagKxNewsShare>(parseNewsShare,
                                              "<rss_share><post_id>12</post_id><transfer_id>34</transfer_id>"
                                              "<title>t</title></rss_share>");
    ASSERT_TRUE(share);
    // Both ids are in the item, and the share answers with its transfer_id 34, not the post_id 12
    // that it still keeps as a field.
    EXPECT_EQ(share->getId(), 34);
    EXPECT_EQ(share->post_id, 12);
    EXPECT_EQ(share->title, QStringLiteral("t"));
}

TEST(NewsItemHandlersTest, AMovementReadsTheItemItsExactTypeNames)
{
    struct Case
    {
        const char *type;
        qint32 targetId; // of movementItem(5, type)
        const char *title;
        const char *feedId;
        const char *feedName;
    };
    // Only "0", "2" and "4" pick a target, and the differing ids 15, 25 and 45 show which one was
    // read. The rows " 0" and "04" would pass as 0 and 4 if the type were converted to a number,
    // so they prove that it is compared as exact text.
    const Case cases[] = {
        {"0", 15, "shared 5", "", ""},
        {"2", 25, "feed 5", "", ""},
        {"4", 45, "commented 5", "005", "feed of comment 5"},
        {"1", -1, "", "", ""},
        {"3", -1, "", "", ""},
        {"", -1, "", "", ""},
        {" 0", -1, "", "", ""},
        {"04", -1, "", "", ""},
    };
    for (const Case &c : cases) {
        // The quotes make the empty type and the one with a leading space readable in a failure
        // message.
        SCOPED_TRACE(std::string("type '") + c.type + "'");
        const auto movement = handle<tagKxNewsFriendMovement>(parseNewsFriendMovement,
                                                              kxpeer::movementItem(5, c.type).toXml());
        ASSERT_TRUE(movement);
        // The type text is kept as received, even when it selects no target.
        EXPECT_EQ(movement->action_type, QString::fromUtf8(c.type));
        EXPECT_EQ(movement->target_id, c.targetId);
        // A movement is identified by its target, so those with an unknown type all share the id
        // -1.
        EXPECT_EQ(movement->getId(), c.targetId);
        EXPECT_EQ(movement->target_title, QString::fromUtf8(c.title));
        // A commented item's feed id stays the text it came as.
        EXPECT_EQ(movement->feed_id, QString::fromUtf8(c.feedId));
        EXPECT_EQ(movement->feed_name, QString::fromUtf8(c.feedName));
    }
    // A known type whose matching child is missing must fall back to the default target and still
    // give a record, not a refusal.
    const auto without = handle<tagKxNewsFriendMovement>(parseNewsFriendMovement,
                                                         "<movement><action_type>4</action_type></movement>");
    ASSERT_TRUE(without);
    EXPECT_EQ(without->target_id, -1);
}

TEST(NewsItemHandlersTest, SubscriptionGroupsHoldTheirFeedsAndSubGroups)
{
    const auto root = handle<tagKxNewsSubscribeGroup>(
        parseNewsSubscribeGroup,
        "<feed_groups><feed><feed_id>1</feed_id><feed_name>a</feed_name>"
        "<unread_count>4</unread_count></feed><feed><feed_name>b</feed_name></feed>"
        "<feed_group><group_id>7</group_id><group_name>g</group_name>"
        "<feed><feed_id>3</feed_id></feed></feed_group></feed_groups>");
    ASSERT_TRUE(root);
    // The outer element carries no group_id of its own and keeps -1; the 7 belongs to the group
    // inside it and must not leak upwards.
    EXPECT_EQ(root->getId(), -1);
    ASSERT_EQ(root->feeds.size(), 2);
    EXPECT_EQ(root->feeds[0]->feed_id, 1);
    // The XML calls it feed_name, but the record stores it as title.
    EXPECT_EQ(root->feeds[0]->title, QStringLiteral("a"));
    EXPECT_EQ(root->feeds[0]->unread_count, 4);
    // The second feed has only a name. Its other fields must be defaults and not values left over
    // from the first feed, such as the unread count of 4.
    EXPECT_EQ(root->feeds[1]->feed_id, -1);
    EXPECT_EQ(root->feeds[1]->unread_count, 0);
    EXPECT_EQ(root->feeds[1]->subscribe_count, 0);
    EXPECT_FALSE(root->feeds[1]->if_subscribed);
    ASSERT_EQ(root->groups.size(), 1);
    EXPECT_EQ(root->groups[0]->getId(), 7);
    EXPECT_EQ(root->groups[0]->group_name, QStringLiteral("g"));
    ASSERT_EQ(root->groups[0]->feeds.size(), 1);
    // Feed 3 sits inside group 7, so it must be found there and not among the root's feeds, whose
    // size of 2 was checked above.
    EXPECT_EQ(root->groups[0]->feeds[0]->feed_id, 3);
    EXPECT_TRUE(root->groups[0]->groups.isEmpty());
}

// Each level of groups is one more call: a reply may hold 32 levels, and a
// deeper one is refused as a whole, with a log line.
TEST(NewsItemHandlersTest, GroupsNestedBeyondTheLimitRefuseTheReply)
{
    // Created before either read, so that it is in place for whatever they log.
    kxtest::LogCapture capture;
    std::string why;
    const QSharedPointer<KxBlogData> deepest
        = readBlogDocument(kxpeer::nestedGroupsDocument(kMaxSubscribeGroupDepth), 1, why);
    ASSERT_TRUE(deepest) << why;
    ASSERT_EQ(deepest->items.size(), 1);
    auto group = deepest->items[0].dynamicCast<tagKxNewsSubscribeGroup>();
    // The outermost group is itself a level, so counting starts at 1: with a limit of 32 the loop
    // steps down 31 times and ends at 32.
    int levels = 1;
    while (group && !group->groups.isEmpty()) {
        group = group->groups[0];
        ++levels;
    }
    EXPECT_EQ(levels, kMaxSubscribeGroupDepth);
    // Has to come before the next read, which logs a line containing this same text.
    EXPECT_FALSE(capture.contains("nested deeper"));

    // One level more yields no document at all, rather than one cut off at the limit.
    EXPECT_FALSE(readBlogDocument(kxpeer::nestedGroupsDocument(kMaxSubscribeGroupDepth + 1), 1, why));
    EXPECT_EQ(why, "item <feed_groups> refused");
    // The 32 is written out here, so changing kMaxSubscribeGroupDepth means changing this text
    // too.
    EXPECT_TRUE(capture.contains("Subscription groups nested deeper than 32 levels refused"));

    // Called straight, the handler refuses too.
    QDomDocument document;
    // Parsed by hand instead of through handle(), which would report the null record expected here
    // as a failure.
    ASSERT_TRUE(
        document.setContent(kxpeer::subscribeGroupsItem(1, kMaxSubscribeGroupDepth + 1, 1, 1).toXml()));
    EXPECT_FALSE(parseNewsSubscribeGroup(document.documentElement(), {}));
}

} // namespace
