/*
 * Builds the XML documents and binary payloads that stand for the micro-blog service's replies.
 * The item functions create a PeerElement tree and mostly fill it through a Filler, which derives
 * predictable values from a seed. replyDocument puts such items under a root and toXml serializes
 * them; the payload functions then prepend the length words. The order of the fill calls matters,
 * because numbers and flags of one item draw on a shared counter.
 */
#include "peers/BlogPeerDocuments.h"

#include <initializer_list>

namespace kxpeer {

namespace {

// Goes over the input once, so the "&" of an entity it has just written is not escaped again.
// Bytes of multi-byte UTF-8 characters pass through unchanged.
QByteArray escaped(const QByteArray &text)
{
    QByteArray out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void appendWord(QByteArray &out, quint32 value)
{
    // Highest byte first: 258 becomes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

using Names = std::initializer_list<const char *>;

// Gives every field of an item a value of its own: numbers count up from
// the seed, flags run through true and false spellings, texts carry their
// name, the seed, Chinese and characters that need escaping.
class Filler
{
public:
    // Keeps a reference to the item, which must outlive the filler. Use one filler per item, as a
    // second one would restart the counter and repeat values.
    Filler(PeerElement &item, int seed)
        : m_item(item)
        , m_seed(seed)
    {
    }

    void ints(Names names)
    {
        for (const char *name : names)
            m_item.attr(name, number());
    }
    void flags(Names names)
    {
        for (const char *name : names)
            m_item.attr(name, flag());
    }
    void texts(Names names)
    {
        for (const char *name : names)
            m_item.attr(name, textFor(name));
    }
    void decimals(Names names)
    {
        for (const char *name : names)
            m_item.attr(name, number() + ".25");
    }
    void elementInts(Names names)
    {
        for (const char *name : names)
            m_item.addText(name, number());
    }
    void elementFlags(Names names)
    {
        for (const char *name : names)
            m_item.addText(name, flag());
    }
    void elementTexts(Names names)
    {
        for (const char *name : names)
            m_item.addText(name, textFor(name));
    }

private:
    // With seed 2 the first values are 2001, 2002 and so on. Items with different seeds stay apart
    // as long as each draws fewer than 1000 values.
    QByteArray number() { return QByteArray::number(m_seed * 1000 + ++m_count); }
    // Advances the same counter as number(), so adding or moving an int field changes the flags
    // after it. The seed must not be negative, or the index could fall below zero.
    QByteArray flag()
    {
        // Several spellings besides "1" and "0", so a reader that compares with "1" alone gives
        // different results from one that tests for nonzero.
        static const char *const kSpellings[] = {"1", "0", "-3", "0", "2"};
        return kSpellings[(m_seed + m_count++) % 5];
    }
    // Leaves the counter alone, so text fields can be added without shifting numbers or flags. The
    // field name inside the value shows which name was read.
    QByteArray textFor(const char *name)
    {
        return QByteArray(name) + "-" + QByteArray::number(m_seed) + " \xE5\xBE\xAE\xE5\x8D\x9A <&>\"";
    }

    PeerElement &m_item;
    int m_seed;
    int m_count = 0;
};

// Draws 11 counter values, ten numbers and one flag; what a caller adds afterwards continues from
// 12.
void fillUser(Filler &fill)
{
    fill.ints({"id", "is_followed", "collect_count", "post_count", "follow_count", "fans_count",
               "stock_count", "topic_count", "last_post_id", "sex"});
    fill.texts(
        {"nickname", "head", "head_30", "head_50", "head_100", "head_180", "area", "good_at", "user_type"});
    fill.flags({"vertified"});
    fill.elementTexts({"user_last_post_content"});
}

void fillPost(Filler &fill)
{
    fill.ints({"id", "user_id", "feed_id", "transfer_count", "comment_count", "root_post_id",
               "root_post_user_id", "root_post_feed_id", "root_post_transfer_count",
               "root_post_comment_count"});
    // The counter stands at 10 here, so seed 1 gives "0", "-3", "0", "2", "1", "0", "-3".
    fill.flags({"is_transfered", "video", "user_vertified", "is_favor", "root_post_video",
                "root_post_user_vertified", "root_post_is_favor"});
    fill.texts({"pic", "origin_pic", "video_pic", "video_url", "at", "agent", "user_head", "user_nickname",
                "root_post_pic", "root_post_origin_pic", "root_post_video_pic", "root_post_video_url",
                "root_post_user_head", "root_post_user_nickname"});
    fill.elementTexts({"post_content", "post_root_post_content", "collected_time"});
}

// Writes child elements instead of attributes. Draws 8 counter values, so in newsShareItem with
// seed 1 transfer_id becomes 1009.
void fillNewsInfo(Filler &fill)
{
    fill.elementInts({"post_id", "feed_id", "comment_count"});
    fill.elementFlags({"has_read", "if_subscribed", "if_hot", "if_collected", "if_shared"});
    fill.elementTexts({"title", "link", "image_link", "description", "pubDate", "feed_name"});
}

// Groups and feeds are numbered in document order from the seed on.
PeerElement subscribeGroup(const QByteArray &name, int &number, int levels, int feeds, int groups)
{
    PeerElement group(name);
    // number is shared by reference through the whole recursion, which keeps ids unique in the
    // tree. Starting at 1000 with two levels, two feeds and one sub-group: root 1000, feeds 1001
    // and 1002, sub-group 1003, its feeds 1004 and 1005.
    const QByteArray id = QByteArray::number(number++);
    group.addText("group_id", id);
    group.addText("group_name", "group-" + id + " \xE5\x88\x86\xE7\xBB\x84");
    for (int i = 0; i < feeds; ++i) {
        const QByteArray feedId = QByteArray::number(number++);
        PeerElement feed("feed");
        feed.addText("feed_id", feedId);
        feed.addText("feed_name", "feed-" + feedId);
        // Restarts at 3 in each group, so these counts, unlike the ids, repeat across groups.
        feed.addText("unread_count", QByteArray::number(i + 3));
        // Not read inside a group.
        feed.addText("subscribe_count", "99");
        group.add(feed);
    }
    // Ends the recursion: the deepest level gets feeds but no sub-groups.
    if (levels > 1) {
        for (int i = 0; i < groups; ++i)
            group.add(subscribeGroup("feed_group", number, levels - 1, feeds, groups));
    }
    return group;
}

} // namespace

// Appends without looking for an existing key. After a repeated key, attribute() still returns the
// first value while toXml() writes both.
PeerElement &PeerElement::attr(const QByteArray &key, const QByteArray &value)
{
    attributes.emplace_back(key, value);
    return *this;
}

// Stores a copy, so a child must be complete before it is added; later changes to the original
// don't reach the tree.
PeerElement &PeerElement::add(const PeerElement &child)
{
    children.push_back(child);
    return *this;
}

// Returns this element and not the new child, so chained calls add siblings.
PeerElement &PeerElement::addText(const QByteArray &childName, const QByteArray &childText)
{
    children.emplace_back(childName, childText);
    return *this;
}

// A missing attribute and an empty one look the same here; hasAttribute() tells them apart.
QByteArray PeerElement::attribute(const QByteArray &key) const
{
    for (const auto &pair : attributes) {
        if (pair.first == key)
            return pair.second;
    }
    return QByteArray();
}

bool PeerElement::hasAttribute(const QByteArray &key) const
{
    for (const auto &pair : attributes) {
        if (pair.first == key)
            return true;
    }
    return false;
}

// The pointer leads into the children vector, so adding another child can invalidate it.
const PeerElement *PeerElement::child(const QByteArray &childName) const
{
    for (const PeerElement &one : children) {
        if (one.name == childName)
            return &one;
    }
    return nullptr;
}

// Keeps document order and looks at direct children only. The pointers have the same limited life
// as the one from child().
std::vector<const PeerElement *> PeerElement::childrenNamed(const QByteArray &childName) const
{
    std::vector<const PeerElement *> out;
    for (const PeerElement &one : children) {
        if (one.name == childName)
            out.push_back(&one);
    }
    return out;
}

QByteArray PeerElement::childText(const QByteArray &childName) const
{
    const PeerElement *one = child(childName);
    return one ? one->text : QByteArray();
}

// Recurses once per nesting level. The element's own text comes before all its children, so text
// between or after children can't be expressed. Names are written as given; only values and texts
// are escaped.
QByteArray PeerElement::toXml() const
{
    QByteArray out = "<" + name;
    for (const auto &pair : attributes)
        out += " " + pair.first + "=\"" + escaped(pair.second) + "\"";
    if (text.isEmpty() && children.empty())
        return out + "/>";
    out += ">" + escaped(text);
    for (const PeerElement &one : children)
        out += one.toXml();
    return out + "</" + name + ">";
}

QByteArray replyDocument(const std::vector<PeerElement> &children,
                         const std::vector<std::pair<QByteArray, QByteArray>> &rootAttributes)
{
    PeerElement root("data");
    root.attributes = rootAttributes;
    root.children = children;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + root.toXml();
}

QByteArray blogReplyPayload(const QByteArray &text, quint32 first, quint32 second)
{
    QByteArray out;
    appendWord(out, first);
    appendWord(out, second);
    // Counts bytes, not characters, so Chinese text in UTF-8 counts several per character. A
    // 5-byte text makes a 17-byte payload.
    appendWord(out, quint32(text.size()));
    return out + text;
}

QByteArray withUrlPrefix(const QByteArray &url, const QByteArray &document)
{
    // The url is copied in unescaped. The XML declaration no longer stands first, so a reader has
    // to cut the prefix off before parsing the document.
    return "<url>" + url + "</url>" + document;
}

QByteArray pictureReplyPayload(const QByteArray &xml, const QByteArray &picture)
{
    // The three zero words. With both parts empty the payload is still 20 bytes, as each length
    // word is written regardless.
    QByteArray out(12, '\0');
    appendWord(out, quint32(xml.size()));
    out += xml;
    appendWord(out, quint32(picture.size()));
    return out + picture;
}

QByteArray pictureDocument(const QByteArray &name, const QByteArray &contentType)
{
    PeerElement img("img");
    // img itself is the root here, with no data element around it, and having neither text nor
    // children it is written self-closed.
    img.attr("name", name).attr("content_type", contentType);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + img.toXml();
}

PeerElement postItem(int seed)
{
    PeerElement item("post");
    Filler fill(item, seed);
    fillPost(fill);
    return item;
}

PeerElement postDetailItem(int seed)
{
    PeerElement item("post_detail");
    Filler fill(item, seed);
    fillPost(fill);
    // Added on top of the shared post fields, so the item carries post_content and
    // post_detail_content with different values.
    fill.elementTexts({"post_detail_content", "post_detail_root_post_content"});
    return item;
}

PeerElement commentItem(int seed, int type)
{
    PeerElement item("comment");
    // Set past the filler, so the values of the other fields are the same with or without a type.
    // Type 0 is written too.
    if (type >= 0)
        item.attr("type", QByteArray::number(type));
    Filler fill(item, seed);
    fill.ints({"id", "user_id", "root_post_id", "root_post_user_id", "post_id", "root_comment_user_id"});
    fill.texts({"user_nickname", "user_head", "at", "root_post_user_nickname", "root_post_user_head",
                "root_comment_user_nickname", "root_comment_user_head"});
    fill.flags({"user_vertified", "root_post_user_vertified", "root_comment_user_vertified"});
    fill.elementTexts({"comment_content", "comment_root_post_content", "comment_root_comment_content"});
    return item;
}

PeerElement userItem(int seed)
{
    PeerElement item("user");
    Filler fill(item, seed);
    fillUser(fill);
    return item;
}

PeerElement profileItem(int seed)
{
    PeerElement item("user_detail");
    Filler fill(item, seed);
    fillUser(fill);
    // Continues after fillUser's 11 values: 1012 for seed 1.
    fill.ints({"rec_type"});
    fill.elementTexts({"user_detail_comment", "user_detail_last_post_content", "user_detail_v_reason"});
    return item;
}

PeerElement likeUserItem(int seed, int middleUsers, int totalCount)
{
    PeerElement item("guess_user");
    Filler fill(item, seed);
    fillUser(fill);
    PeerElement middle("middle_users");
    // Independent of middleUsers, so the stated total may differ from the number of users listed.
    middle.attr("total_count", QByteArray::number(totalCount));
    for (int i = 0; i < middleUsers; ++i) {
        PeerElement user("middle_user");
        // Seed 3 gives 300, 301 and so on. Head and nickname depend on the position alone and
        // repeat for other seeds.
        user.attr("id", QByteArray::number(seed * 100 + i))
            .attr("head", "head-" + QByteArray::number(i))
            .attr("nickname", "nick-" + QByteArray::number(i))
            .attr("sex", "1"); // not read for a middle user
        middle.add(user);
    }
    // A sibling of another name: a reader that takes each child of middle_users, whatever its
    // name, finds one user too many.
    middle.add(PeerElement("other_user").attr("id", "5"));
    item.add(middle);
    return item;
}

PeerElement letterItem(int seed)
{
    PeerElement item("letter");
    Filler fill(item, seed);
    fill.ints({"id", "sender_id", "recipient_id"});
    fill.texts({"at", "sender_nickname", "sender_head", "recipient_nickname", "recipient_head"});
    fill.flags({"sender_vertified", "recipient_vertified"});
    fill.elementTexts({"letter_content"});
    return item;
}

PeerElement letterGroupItem(int seed)
{
    PeerElement item("letter_group");
    Filler fill(item, seed);
    fill.ints({"id", "count", "unread_count", "last_letter_id", "last_sender_id", "last_recipient_id"});
    fill.texts({"last_letter_at", "last_sender_nickname", "last_sender_head", "last_recipient_nickname",
                "last_recipient_head"});
    fill.flags({"last_sender_vertified", "last_recipient_vertified"});
    fill.elementTexts({"last_letter_content"});
    return item;
}

PeerElement stockItem(int seed, const QByteArray &name)
{
    // The argument is the element's tag; the "name" attribute below is a separate, generated text.
    PeerElement item(name);
    Filler fill(item, seed);
    fill.texts({"market", "code", "name", "icon"});
    // Drawn before the counts, so seed 1 gives 1001.25 and 1002.25, and fans_count becomes 1003.
    // The fraction shows when a price is read as an integer.
    fill.decimals({"current_price", "rate"});
    fill.ints({"fans_count", "posts_count"});
    fill.flags({"is_followed"});
    fill.elementTexts({"stock_detail_intro"});
    return item;
}

PeerElement topicItem(int seed, const QByteArray &name)
{
    PeerElement item(name);
    Filler fill(item, seed);
    fill.ints({"post_count"});
    fill.flags({"is_followed"});
    fill.texts({"icon"});
    fill.elementTexts({"topic_content", "topic_detail_intro"});
    return item;
}

PeerElement userSettingItem(int seed)
{
    PeerElement item("user_setting_info");
    Filler fill(item, seed);
    fill.ints({"user_id", "sex", "sex_limit", "birthday_limit", "location_limit"});
    fill.texts({"email", "nickname", "province", "city", "birthday"});
    // A text child here, while tipsItem uses the same name for a numeric attribute.
    fill.elementTexts({"comment"});
    return item;
}

PeerElement tipsItem(int seed)
{
    PeerElement item("tips");
    Filler fill(item, seed);
    fill.ints({"comment", "atme", "post", "follow", "letter"});
    fill.texts({"nickname"});
    fill.flags({"user_vertified"});
    return item;
}

PeerElement shortUrlItem(int seed)
{
    // Has a text of its own as well as a child, so the link follows directly after the text.
    PeerElement item("parsed_content", "see \xE8\xBF\x99\xE9\x87\x8C ");
    Filler fill(item, seed);
    fill.texts({"short_url_scheme", "short_url_domain"});
    item.add(PeerElement("a", "http://t.kx/" + QByteArray::number(seed)));
    return item;
}

PeerElement newsChannelItem(int seed)
{
    PeerElement item("channel");
    Filler fill(item, seed);
    fill.elementInts({"feed_id", "subscribe_count"});
    fill.elementTexts({"usertype", "title", "description", "link", "language", "pubDate", "logo"});
    fill.elementFlags({"if_subscribed"});
    // Read only inside a subscription group.
    item.addText("unread_count", "17");
    return item;
}

PeerElement newsInfoItem(int seed)
{
    PeerElement item("rss_post");
    Filler fill(item, seed);
    fillNewsInfo(fill);
    return item;
}

PeerElement newsContentItem(int seed, const QByteArray &segments)
{
    PeerElement item("news_content");
    // The seed itself, not a filler number: seed 7 gives post_id 7.
    item.addText("post_id", QByteArray::number(seed));
    PeerElement content("content");
    for (int i = 0; i < segments.size(); ++i) {
        // The index runs over all segments, not per kind. "tit" gives paragraph 0, image 1 and
        // paragraph 2, so the position of each part can be checked.
        const QByteArray n = QByteArray::number(i);
        if (segments[i] == 't')
            content.addText("text", "paragraph " + n + " \xE6\x96\xB0\xE9\x97\xBB");
        else if (segments[i] == 'i')
            content.addText("image", "http://img.kx/" + n + ".png");
        else
            content.addText("video", "http://video.kx/" + n);
    }
    item.add(content);
    return item;
}

PeerElement newsCommentItem(int seed)
{
    PeerElement item("rss_comment");
    Filler fill(item, seed);
    fill.elementInts({"comment_id", "user_id"});
    fill.elementTexts({"comment_date", "user_name", "face", "comment_content", "agent"});
    fill.elementFlags({"if_vuser", "if_attentioned"});
    return item;
}

PeerElement newsShareItem(int seed)
{
    PeerElement item("rss_share");
    Filler fill(item, seed);
    fillNewsInfo(fill);
    fill.elementInts({"transfer_id", "user_id"});
    fill.elementTexts({"share_content", "share_date", "user_name"});
    return item;
}

PeerElement newsStringItem(const QByteArray &value)
{
    // The value is the element's own text, with no child around it.
    return PeerElement("group_id", value);
}

PeerElement movementItem(int seed, const QByteArray &actionType)
{
    PeerElement item("movement");
    Filler fill(item, seed);
    fill.elementInts({"user_id"});
    fill.elementTexts({"user_name", "user_face", "action_time"});
    item.addText("action_type", actionType);
    const QByteArray n = QByteArray::number(seed);
    PeerElement share("rss_share");
    // A leading digit per kind keeps the ids apart: seed 7 gives post 17, feed 27 and commented
    // post 47. The comment's feed_id is "007", whose zeros would be lost in a number.
    share.addText("post_id", "1" + n).addText("title", "shared " + n);
    PeerElement feed("feed");
    feed.addText("feed_id", "2" + n).addText("feed_name", "feed " + n);
    PeerElement comment("rss_comment");
    comment.addText("post_id", "4" + n)
        .addText("title", "commented " + n)
        .addText("feed_id", "00" + n)
        .addText("feed_name", "feed of comment " + n);
    item.add(share).add(feed).add(comment);
    return item;
}

PeerElement personalInfoItem(int seed)
{
    PeerElement item("rss_personal_info");
    Filler fill(item, seed);
    fill.elementInts(
        {"user_id", "collect_count", "post_count", "followee_count", "follower_count", "transfer_count"});
    fill.elementTexts({"user_name", "face", "fancy"});
    fill.elementFlags({"if_follow"});
    return item;
}

PeerElement subscribeGroupsItem(int seed, int levels, int feedsPerGroup, int groupsPerGroup)
{
    // A named variable because subscribeGroup counts it up by reference. Seed 2 starts at 2000;
    // trees of fewer than 1000 groups and feeds keep ids distinct between seeds.
    int number = seed * 1000;
    return subscribeGroup("feed_groups", number, levels, feedsPerGroup, groupsPerGroup);
}

QByteArray nestedGroupsDocument(int levels)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><data><feed_groups>";
    // 25 is the length of one opening and closing feed_group tag together; the 32 leaves room for
    // the two closing tags at the end.
    out.reserve(out.size() + levels * 25 + 32);
    // Starts at 1 because feed_groups is the first level: 3 levels give two feed_group elements.
    // Both loops run equally often, which keeps the tags balanced. Plain loops let the depth grow
    // without using stack, unlike toXml() on a tree.
    for (int i = 1; i < levels; ++i)
        out += "<feed_group>";
    for (int i = 1; i < levels; ++i)
        out += "</feed_group>";
    return out + "</feed_groups></data>";
}

} // namespace kxpeer
