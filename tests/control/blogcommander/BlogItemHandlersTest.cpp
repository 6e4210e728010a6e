/*
 * Feeds short XML fragments straight to the blog item handlers and checks the records they return,
 * mainly for missing, empty or malformed input. handle() parses a fragment, calls the handler
 * without a target record and casts the result to the record type a test wants. The Defaults
 * helpers then compare a whole user, letter or post block with the values it has when nothing was
 * read into it. The last test calls the handler itself, because it passes target records of its
 * own. The tests share no state and can run in any order.
 */
#include "control/blogcommander/BlogItemHandlers.h"

#include <gtest/gtest.h>

#include <QDomDocument>

#include "control/blogcommander/KxBlogRecords.h"
#include "support/FloatCompare.h"

using namespace client2::control::blogcommander;

namespace {

// Runs a handler on the root element of the XML, as the commander does.
template<class Record> QSharedPointer<Record> handle(ItemHandler handler, const QByteArray &xml)
{
    // ASSERT macros need a void function, so the checks here are EXPECT and do not stop the
    // helper. On a wrong record kind it returns a null pointer, which is why the tests assert the
    // result before they dereference it.
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml)) << xml.constData();
    // The empty second argument is a null target, so the handler has to create the record itself.
    const QSharedPointer<tagKxBlogItem> item = handler(document.documentElement(), {});
    EXPECT_TRUE(item);
    // The cast also accepts a type derived from Record: a profile would pass where a tagKxBlogUser
    // is asked for.
    const QSharedPointer<Record> record = item.dynamicCast<Record>();
    EXPECT_TRUE(record) << "another record kind";
    return record;
}

// Expects a post block whose ids are -1, counts 0, flags off and texts empty. It does not suit the
// blocks of a comment, where feed_id stays 0 instead of -1.
void expectBodyDefaults(const tagKxBlogPostBody &body, qint32 type)
{
    EXPECT_EQ(body.id, -1);
    EXPECT_EQ(body.user_id, -1);
    EXPECT_EQ(body.feed_id, -1);
    EXPECT_EQ(body.transfer_count, 0);
    EXPECT_EQ(body.comment_count, 0);
    EXPECT_EQ(body.type, type);
    EXPECT_FALSE(body.is_transfered);
    EXPECT_FALSE(body.video);
    EXPECT_FALSE(body.user_vertified);
    EXPECT_FALSE(body.is_favor);
    // isEmpty() holds for a null QString as well as for an empty one, so it does not matter
    // whether a handler skipped the field or assigned it an empty text.
    for (const QString &text :
         {body.pic, body.origin_pic, body.video_pic, body.video_url, body.at, body.agent, body.user_head,
          body.user_nickname, body.content, body.collected_time})
        EXPECT_TRUE(text.isEmpty());
}

// Serves the plain user and the records built on it, the profile and the like user. Sex is the odd
// default: 2 when the attribute is missing, not 0 or -1.
void expectUserDefaults(const tagKxBlogUser &user)
{
    EXPECT_EQ(user.id, -1);
    EXPECT_EQ(user.getId(), -1);
    // is_followed stands among the counts because a user keeps it as a number; a braced list like
    // this needs one type for its members.
    for (qint32 count : {user.is_followed, user.collect_count, user.post_count, user.follow_count,
                         user.fans_count, user.stock_count, user.topic_count})
        EXPECT_EQ(count, 0);
    EXPECT_EQ(user.last_post_id, -1);
    EXPECT_FALSE(user.vertified);
    EXPECT_EQ(user.sex, 2);
    for (const QString &text :
         {user.nickname, user.head, user.head_30, user.head_50, user.head_100, user.head_180, user.area,
          user.last_post_content, user.good_at, user.user_type, user.v_reason})
        EXPECT_TRUE(text.isEmpty());
}

// Used for a letter of its own and for the last letter held inside a letter group, so both must
// start from the same defaults.
void expectLetterDefaults(const tagKxBlogLetter &letter)
{
    EXPECT_EQ(letter.id, -1);
    EXPECT_EQ(letter.sender_id, -1);
    EXPECT_EQ(letter.recipient_id, -1);
    EXPECT_FALSE(letter.sender_vertified);
    EXPECT_FALSE(letter.recipient_vertified);
    for (const QString &text : {letter.at, letter.letter_content, letter.sender_nickname, letter.sender_head,
                                letter.recipient_nickname, letter.recipient_head})
        EXPECT_TRUE(text.isEmpty());
}

TEST(BlogItemHandlersTest, ItemsWithoutAttributesOrChildrenGiveTheDefaults)
{
    // The body's type is read by comments alone; posts keep 0.
    for (ItemHandler handler : {parseBlogPost, parsePostDetail}) {
        // Both handlers get the same <post/> root, so neither may depend on the tag name of the
        // element it is given.
        const auto post = handle<tagKxBlogPost>(handler, "<post/>");
        ASSERT_TRUE(post);
        expectBodyDefaults(post->post, 0);
        expectBodyDefaults(post->root_post, 0);
        EXPECT_EQ(post->getId(), -1);
    }
    // A comment reads ids, user, flag and texts of its blocks; the rest
    // stays at zero.
    const auto comment = handle<tagKxBlogPost>(parseBlogComment, "<comment/>");
    // A missing type gives -1 and not 0, because 0 is a real value: it marks a comment that
    // answers a post.
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->post.type, -1);
    for (const tagKxBlogPostBody *body : {&comment->post, &comment->root_post}) {
        EXPECT_EQ(body->id, -1);
        EXPECT_EQ(body->user_id, -1);
        EXPECT_EQ(body->feed_id, 0);
        EXPECT_FALSE(body->user_vertified);
        EXPECT_TRUE(body->user_nickname.isEmpty() && body->user_head.isEmpty() && body->content.isEmpty());
    }

    const auto user = handle<tagKxBlogUser>(parseBlogUser, "<user/>");
    ASSERT_TRUE(user);
    expectUserDefaults(*user);
    const auto profile = handle<tagKxBlogProfile>(parseBlogProfile, "<user_detail/>");
    ASSERT_TRUE(profile);
    expectUserDefaults(*profile);
    EXPECT_EQ(profile->rec_type, -1);
    EXPECT_TRUE(profile->comment.isEmpty());
    const auto like = handle<tagKxBlogLikeUser>(parseBlogLikeUser, "<guess_user/>");
    ASSERT_TRUE(like);
    expectUserDefaults(*like);
    EXPECT_EQ(like->total_count, 0);
    EXPECT_TRUE(like->middle_users.isEmpty());

    const auto letter = handle<tagKxBlogLetter>(parseBlogLetter, "<letter/>");
    ASSERT_TRUE(letter);
    expectLetterDefaults(*letter);
    EXPECT_EQ(letter->getId(), -1);
    // The group has no letter data at all here, yet its last_letter must hold the letter defaults,
    // with ids of -1 rather than 0.
    const auto group = handle<tagKxBlogLetterGroup>(parseBlogLetterGroup, "<letter_group/>");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->id, -1);
    EXPECT_EQ(group->count, 0);
    EXPECT_EQ(group->unread_count, 0);
    expectLetterDefaults(group->last_letter);

    const auto stock = handle<tagKxBlogStock>(parseBlogStock, "<stock/>");
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->current_price, 0.0);
    EXPECT_EQ(stock->rate, 0.0);
    EXPECT_EQ(stock->fans_count, 0);
    EXPECT_EQ(stock->posts_count, 0);
    EXPECT_FALSE(stock->is_followed);
    EXPECT_TRUE(stock->market.isEmpty() && stock->code.isEmpty() && stock->name.isEmpty()
                && stock->icon.isEmpty() && stock->intro.isEmpty());
    // A stock has no numeric id to report, so getId() is 0 here, unlike the -1 of a user or letter
    // without an id.
    EXPECT_EQ(stock->getId(), 0);

    const auto topic = handle<tagKxBlogTopic>(parseBlogTopic, "<topic/>");
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->post_count, 0);
    EXPECT_FALSE(topic->is_followed);
    EXPECT_TRUE(topic->topic_content.isEmpty() && topic->icon.isEmpty() && topic->intro.isEmpty());

    // The settings record has its own sex field and handler, with the same default of 2. Its
    // getId() follows user_id, and the three limits use -1 for a missing value.
    const auto setting = handle<tagKxBlogUserSetting>(parseBlogUserSetting, "<user_setting_info/>");
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->user_id, -1);
    EXPECT_EQ(setting->getId(), -1);
    EXPECT_EQ(setting->sex, 2);
    EXPECT_EQ(setting->sex_limit, -1);
    EXPECT_EQ(setting->birthday_limit, -1);
    EXPECT_EQ(setting->location_limit, -1);
    EXPECT_TRUE(setting->email.isEmpty() && setting->nickname.isEmpty() && setting->province.isEmpty()
                && setting->city.isEmpty() && setting->birthday.isEmpty() && setting->comment.isEmpty());

    const auto tip = handle<tagKxBlogUserTip>(parseBlogUserTip, "<tips/>");
    ASSERT_TRUE(tip);
    for (qint32 count : {tip->comment, tip->atme, tip->post, tip->follow, tip->letter})
        EXPECT_EQ(count, 0);
    EXPECT_FALSE(tip->user_vertified);
    EXPECT_TRUE(tip->nickname.isEmpty());

    const auto url = handle<tagKxBlogShortUrl>(parseBlogShortUrl, "<parsed_content/>");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->short_url_scheme.isEmpty() && url->short_url_domain.isEmpty() && url->content.isEmpty());
}

// An empty attribute counts as missing and gives the field's own default, while text that is no
// number is converted and ends as 0. So id="" gives -1 and sex="" gives 2, but last_post_id="x"
// gives 0 and not the -1 of a missing attribute.
TEST(BlogItemHandlersTest, EmptyAttributesGiveTheDefaultsButBadNumbersGiveZero)
{
    const auto user = handle<tagKxBlogUser>(parseBlogUser, "<user id=\"\" sex=\"\" last_post_id=\"x\"/>");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, -1);
    EXPECT_EQ(user->sex, 2);
    EXPECT_EQ(user->last_post_id, 0);
    const auto setting = handle<tagKxBlogUserSetting>(parseBlogUserSetting, "<user_setting_info sex=\"\"/>");
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->sex, 2);
}

// Prices and rates are decimals; read as integers 12.5 became 0.
TEST(BlogItemHandlersTest, PricesAndRatesKeepTheirFraction)
{
    struct Case
    {
        const char *price;
        const char *rate;
        double expectedPrice;
        double expectedRate;
    };
    // The rows cover whole numbers, a fraction with a negative rate below one, and input without a
    // number: "abc" and the empty text both end as 0.0.
    const Case cases[] = {
        {"12", "-3", 12.0, -3.0},
        {"12.5", "-0.37", 12.5, -0.37},
        {"abc", "", 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.price);
        // The chain starts with a QByteArray so that + joins text; two plain char pointers cannot
        // be added.
        const auto stock = handle<tagKxBlogStock>(parseBlogStock,
                                                  QByteArray("<stock_detail current_price=\"") + c.price
                                                      + "\" rate=\"" + c.rate + "\"/>");
        ASSERT_TRUE(stock);
        EXPECT_NEARLY(c.expectedPrice, stock->current_price);
        EXPECT_NEARLY(c.expectedRate, stock->rate);
    }
}

// The element carries the text names of a list item, post_content and post_root_post_content,
// which a detail must ignore. The id of 4 shows that the element was read at all, so the empty
// texts are not just the result of a failed parse.
TEST(BlogItemHandlersTest, APostDetailTakesItsTextsOnlyFromItsOwnElements)
{
    const auto detail = handle<tagKxBlogPost>(
        parsePostDetail,
        "<post_detail id=\"4\"><post_content>list text</post_content>"
        "<post_root_post_content>root list text</post_root_post_content></post_detail>");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->getId(), 4);
    EXPECT_TRUE(detail->post.content.isEmpty());
    EXPECT_TRUE(detail->root_post.content.isEmpty());
}

// The count says 5 but the element holds two middle_user children and one friend. The list must
// have size 2, while total_count keeps the 5 as sent.
TEST(BlogItemHandlersTest, MiddleUsersComeFromTheElementsWhateverTheCountSays)
{
    const auto like = handle<tagKxBlogLikeUser>(
        parseBlogLikeUser,
        "<guess_user id=\"9\"><middle_users total_count=\"5\">"
        "<middle_user id=\"1\" head=\"h1\" nickname=\"n1\" sex=\"1\" post_count=\"3\"/>"
        "<friend id=\"7\"/><middle_user/></middle_users></guess_user>");
    ASSERT_TRUE(like);
    EXPECT_EQ(like->getId(), 9);
    EXPECT_EQ(like->total_count, 5);
    // Asserted, not just expected, because the lines below index the list.
    ASSERT_EQ(like->middle_users.size(), 2);
    EXPECT_EQ(like->middle_users[0].id, 1);
    EXPECT_EQ(like->middle_users[0].head, QStringLiteral("h1"));
    EXPECT_EQ(like->middle_users[0].nickname, QStringLiteral("n1"));
    // Nothing else of a middle user is read.
    EXPECT_EQ(like->middle_users[0].sex, 0);
    EXPECT_EQ(like->middle_users[0].post_count, 0);
    // An empty middle_user still makes an entry, with the id default of -1. The friend before it
    // leaves no gap, so it sits at index 1.
    EXPECT_EQ(like->middle_users[1].id, -1);
    EXPECT_TRUE(like->middle_users[1].nickname.isEmpty());
}

// A handler may be given a record to fill. parseBlogUser takes the profile, which is a kind of
// user, fills it in place and returns the same object. A stock is no user, so the handler must
// return a new user record instead.
TEST(BlogItemHandlersTest, AUserTargetIsFilledAndAnyOtherIsLeftAlone)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QByteArray("<user id=\"12\" nickname=\"n\"/>")));
    QSharedPointer<tagKxBlogProfile> profile(new tagKxBlogProfile);
    const QSharedPointer<tagKxBlogItem> filled = parseBlogUser(document.documentElement(), profile);
    EXPECT_EQ(filled.data(), profile.data());
    EXPECT_EQ(profile->id, 12);

    QSharedPointer<tagKxBlogStock> stock(new tagKxBlogStock);
    const QSharedPointer<tagKxBlogItem> fresh = parseBlogUser(document.documentElement(), stock);
    ASSERT_TRUE(fresh.dynamicCast<tagKxBlogUser>());
    // The stock pointer is converted to the base type so that both sides compare as tagKxBlogItem
    // pointers.
    EXPECT_NE(fresh.data(), static_cast<tagKxBlogItem *>(stock.data()));
    EXPECT_EQ(fresh->getId(), 12);
}

} // namespace
