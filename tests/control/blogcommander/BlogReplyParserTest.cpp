/*
 * Tests the functions that turn a reply's bytes into a KxBlogData. A blog payload is two words, a
 * big-endian length and the text, from which a leading <url> part is cut before the document is
 * read; a picture payload is three words, then the XML and the picture, each behind its own
 * length. The tests go in with whole payloads through readPayload and readPicture, or straight at
 * the document through readDocument. Good input is compared field by field, and refused input must
 * give a null pointer along with a reason in why.
 */
#include "control/blogcommander/BlogReplyParser.h"

#include <string>

#include <gtest/gtest.h>

#include <QTextCodec>

#include "control/blogcommander/KxBlogRecords.h"
#include "peers/BlogPeerDocuments.h"

using namespace client2::control::blogcommander;
using kxpeer::PeerElement;

namespace {

// Bytes from Python's struct: words 0x01020304 and 0xA0B0C0D0, length 40,
// then '<url>/posts?x=1</url><data success="1"/>'.
const char *const kGoldenBlogPayload
    = "01020304A0B0C0D0000000283C75726C3E2F706F7374733F783D313C2F75726C3E3C6461"
      "746120737563636573733D2231222F3E";
// Three zero words, XML length 44, '<img name="a.png" content_type="image/png"/>',
// picture length 10, then 89 50 4E 47 0D 0A 1A 0A 00 00.
const char *const kGoldenPicturePayload = "0000000000000000000000000000002C3C696D67206E616D653D22612E706E6722"
                                          "20636F6E74656E745F747970653D22696D616765"
                                          "2F706E67222F3E0000000A89504E470D0A1A0A0000";

// Passes the size along with the bytes, since zero bytes are ordinary content here and no
// terminator marks the end. A refusal gives a null pointer and its reason in why.
QSharedPointer<KxBlogData> readPayload(const QByteArray &payload, qint32 seq, std::string &why)
{
    return readBlogReply(reinterpret_cast<const unsigned char *>(payload.constData()),
                         std::size_t(payload.size()), seq, why);
}

QSharedPointer<KxBlogData> readPicture(const QByteArray &payload, qint32 seq, std::string &why)
{
    return readPictureReply(reinterpret_cast<const unsigned char *>(payload.constData()),
                            std::size_t(payload.size()), seq, why);
}

// For documents that are expected to be read. EXPECT_TRUE reports a refusal but does not stop the
// test, so callers still assert the pointer before they use it. They find 7 as the reply's seq.
QSharedPointer<KxBlogData> readDocument(const QByteArray &xml)
{
    std::string why;
    QSharedPointer<KxBlogData> data = readBlogDocument(xml, 7, why);
    EXPECT_TRUE(data) << why;
    return data;
}

// The values of a reply whose <data> has no attributes. Ids and req_count fall back to -1, which
// keeps a missing number apart from a real 0; the counts, success and req_direction fall back to
// 0.
void expectRootDefaults(const KxBlogData &data)
{
    EXPECT_EQ(data.interface_name, QString());
    EXPECT_EQ(data.success, 0);
    EXPECT_EQ(data.error, QString());
    EXPECT_EQ(data.user_id, -1);
    EXPECT_EQ(data.req_direction, 0);
    EXPECT_EQ(data.req_count, -1);
    EXPECT_EQ(data.return_count, 0);
    EXPECT_EQ(data.total_count, 0);
    EXPECT_EQ(data.start_id, -1);
    EXPECT_EQ(data.end_id, -1);
    EXPECT_FALSE(data.more);
}

std::vector<qint32> idsOf(const KxBlogData &data)
{
    std::vector<qint32> ids;
    for (const auto &item : data.items)
        ids.push_back(item->getId());
    return ids;
}

TEST(BlogReplyParserTest, TheGoldenBlogPayloadGivesItsRecordWithOrWithoutTheUrl)
{
    const QByteArray golden = QByteArray::fromHex(kGoldenBlogPayload);
    const QByteArray document = "<data success=\"1\"/>";
    // The peer writes the service's layout with its own code.
    EXPECT_EQ(kxpeer::blogReplyPayload(kxpeer::withUrlPrefix("/posts?x=1", document), 0x01020304, 0xA0B0C0D0)
                  .toHex()
                  .toUpper(),
              QByteArray(kGoldenBlogPayload));

    std::string why;
    // The first payload carries a <url> part and two non-zero words, the second has no <url>. Both
    // must give the same reply, so neither the path nor the words show in it.
    for (const QByteArray &payload : {golden, kxpeer::blogReplyPayload(document)}) {
        const QSharedPointer<KxBlogData> data = readPayload(payload, -2, why);
        ASSERT_TRUE(data) << why;
        EXPECT_EQ(data->seq, -2);
        EXPECT_EQ(data->success, 1);
        EXPECT_TRUE(data->items.isEmpty());
        data->success = 0;
        expectRootDefaults(*data);
    }
}

TEST(BlogReplyParserTest, OnlyTheBytesUpToTheFirstUrlMarkerAreCut)
{
    // The CDATA text holds a second </url>. A cut at the last marker would leave
    // y]]></parsed_content></data>, which is not well-formed, so the content x</url>y proves that
    // the first one counts.
    const QByteArray text = "<url>/a</url><data><parsed_content><![CDATA[x</url>y]]></parsed_content></data>";
    std::string why;
    const QSharedPointer<KxBlogData> data = readPayload(kxpeer::blogReplyPayload(text), 1, why);
    ASSERT_TRUE(data) << why;
    ASSERT_EQ(data->items.size(), 1);
    EXPECT_EQ(data->items[0].dynamicCast<tagKxBlogShortUrl>()->content, QStringLiteral("x</url>y"));
}

TEST(BlogReplyParserTest, BlogPayloadsWhoseLengthDoesNotMatchAreDropped)
{
    const QByteArray good = kxpeer::blogReplyPayload("<data/>");
    struct Case
    {
        const char *what;
        QByteArray payload;
    };
    // Overwrites the length word at offset 8, behind the two leading words, highest byte first: 8
    // becomes 00 00 00 08 and -1 becomes FF FF FF FF.
    auto withLength = [&good](qint32 length) {
        QByteArray payload = good;
        for (int i = 0; i < 4; ++i)
            payload[8 + i] = char((quint32(length) >> (24 - 8 * i)) & 0xFF);
        return payload;
    };
    // The text <data/> has 7 bytes behind a 12-byte header, so 8 and 6 are the nearest wrong
    // lengths and 11 bytes cut the header short. The length must match exactly: a single byte
    // behind the text is refused too, unlike the bytes behind a picture.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"11 bytes", good.left(11)},
        {"12 bytes, length 0", kxpeer::blogReplyPayload(QByteArray())},
        {"negative length", withLength(-1)},
        {"length one too long", withLength(8)},
        {"length one too short", withLength(6)},
        {"length beyond every payload", withLength(0x7FFFFFFF)},
        {"one byte more than the length", good + " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(readPayload(c.payload, 1, why));
        EXPECT_FALSE(why.empty());
    }
    std::string why;
    EXPECT_TRUE(readPayload(good, 1, why)) << why;
}

TEST(BlogReplyParserTest, DocumentsThatAreNotRepliesAreDropped)
{
    struct Case
    {
        const char *what;
        QByteArray xml;
        const char *reason;
    };
    const Case cases[] = {
        {"not closed", "<data><posts></data>", "not well-formed"},
        {"empty", "", "not well-formed"},
        {"text only", "hello", "not well-formed"},
        {"two roots", "<data/><data/>", "not well-formed"},
        {"another root", "<img name=\"a\"/>", "root element <img>, not <data>"},
        {"root in another case", "<Data/>", "root element <Data>, not <data>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(readBlogDocument(c.xml, 1, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(BlogReplyParserTest, RootAttributesFillTheReplyWithTheReadersRules)
{
    const QSharedPointer<KxBlogData> empty = readDocument("<data/>");
    ASSERT_TRUE(empty);
    expectRootDefaults(*empty);
    EXPECT_EQ(empty->seq, 7);

    const QSharedPointer<KxBlogData> full
        = readDocument(kxpeer::replyDocument({},
                                             {{"interface_name", "friends_timeline"},
                                              {"success", "1"},
                                              {"error", "\xE6\x97\xA0"},
                                              {"user_id", "501"},
                                              {"req_direction", "2"},
                                              {"req_count", "20"},
                                              {"return_count", "3"},
                                              {"total_count", "88"},
                                              {"start_id", "1001"},
                                              {"end_id", "998"},
                                              {"more", "1"}}));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->interface_name, QStringLiteral("friends_timeline"));
    EXPECT_EQ(full->success, 1);
    EXPECT_EQ(full->error, QString::fromUtf8("无"));
    EXPECT_EQ(full->user_id, 501);
    EXPECT_EQ(full->req_direction, 2);
    EXPECT_EQ(full->req_count, 20);
    EXPECT_EQ(full->return_count, 3);
    EXPECT_EQ(full->total_count, 88);
    EXPECT_EQ(full->start_id, 1001);
    EXPECT_EQ(full->end_id, 998);
    EXPECT_TRUE(full->more);

    struct Case
    {
        const char *xml;
        qint32 userId;
        bool more;
    };
    // Text that is no number reads as 0, while an empty attribute counts as missing and gives -1.
    // more is true for a number other than 0, so 2 sets it and yes does not.
    const Case cases[] = {
        {"<data user_id=\"abc\" more=\"2\"/>", 0, true},
        {"<data user_id=\"\" more=\"yes\"/>", -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        const QSharedPointer<KxBlogData> data = readDocument(c.xml);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->user_id, c.userId);
        EXPECT_EQ(data->more, c.more);
    }
}

TEST(BlogReplyParserTest, ItemsComeFromTheTableInDocumentOrder)
{
    // Posts 1, 3 and 4 are direct <post> children and are taken. Comment 2 has the wrong element
    // name for this container, post 9 lies one level too deep, post 8 sits in a container the
    // table lacks, and post 7 stands outside a container.
    PeerElement posts("posts");
    posts.add(kxpeer::postItem(1)).add(kxpeer::commentItem(2, 0)).add(kxpeer::postItem(3));
    // A post below another element is no item of the container.
    posts.add(PeerElement("wrapper").add(kxpeer::postItem(9))).add(kxpeer::postItem(4));
    PeerElement users("users");
    users.add(kxpeer::userItem(5)).add(kxpeer::userItem(6));
    PeerElement unknown("unknown_things");
    unknown.add(kxpeer::postItem(8));
    // A "post" straight under the root is no container of the table.
    const QSharedPointer<KxBlogData> data = readDocument(
        kxpeer::replyDocument({users, unknown, kxpeer::postItem(7), posts, kxpeer::postDetailItem(10)}));
    ASSERT_TRUE(data);
    const qint32 user5 = kxpeer::userItem(5).attribute("id").toInt();
    const qint32 user6 = kxpeer::userItem(6).attribute("id").toInt();
    const qint32 post1 = kxpeer::postItem(1).attribute("id").toInt();
    const qint32 post3 = kxpeer::postItem(3).attribute("id").toInt();
    const qint32 post4 = kxpeer::postItem(4).attribute("id").toInt();
    const qint32 detail = kxpeer::postDetailItem(10).attribute("id").toInt();
    // Containers follow the order of the document: the users come first because they were put
    // first, and the lone <post_detail> is an item itself and ends the list. getStartID and
    // getEndID give the ids of the first and the last item.
    EXPECT_EQ(idsOf(*data), (std::vector<qint32> {user5, user6, post1, post3, post4, detail}));
    EXPECT_EQ(getStartID(data), user5);
    EXPECT_EQ(getEndID(data), detail);
}

TEST(BlogReplyParserTest, AnEmptyContainerGivesAReplyWithoutItems)
{
    const QSharedPointer<KxBlogData> data
        = readDocument("<data success=\"1\"><posts/><users></users></data>");
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->items.isEmpty());
    // getStartID and getEndID answer 0 when there is no item, and getStartID also accepts a null
    // pointer. They go by the items and not by the start_id and end_id attributes, whose default
    // would be -1.
    EXPECT_EQ(getStartID(data), 0);
    EXPECT_EQ(getEndID(data), 0);
    EXPECT_EQ(getStartID(QSharedPointer<KxBlogData>()), 0);
}

TEST(BlogReplyParserTest, TheDeclaredEncodingIsHonoured)
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    ASSERT_NE(gbk, nullptr);
    const QString name = QString::fromUtf8("股民老张");
    // The name goes in as GBK bytes behind a declaration of that encoding. Read as UTF-8, the same
    // bytes would not give the name back.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"GBK\"?><data><users><user id=\"3\" nickname=\""
        + gbk->fromUnicode(name) + "\"/></users></data>";
    const QSharedPointer<KxBlogData> data = readDocument(xml);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->items.size(), 1);
    EXPECT_EQ(data->items[0].dynamicCast<tagKxBlogUser>()->nickname, name);
}

// The DOM parser takes stack for each level: a deep document must be
// refused before it reaches it.
TEST(BlogReplyParserTest, DocumentsNestedTooDeeplyAreRefusedBeforeTheyAreParsed)
{
    // The root counts as level 1, so depth 3 gives <data><x><x></x></x></data>, with depth - 1
    // nested <x>.
    auto nested = [](int depth) {
        QByteArray xml = "<data>";
        for (int i = 1; i < depth; ++i)
            xml += "<x>";
        for (int i = 1; i < depth; ++i)
            xml += "</x>";
        return xml + "</data>";
    };
    std::string why;
    // The limit itself is still allowed; one level more is not. The expected text spells out 64
    // while the depths follow kMaxDocumentDepth, so the two have to be changed together.
    EXPECT_TRUE(readBlogDocument(nested(kMaxDocumentDepth), 1, why)) << why;
    for (int depth : {kMaxDocumentDepth + 1, 10000, 200000}) {
        SCOPED_TRACE(depth);
        why.clear();
        EXPECT_FALSE(readBlogDocument(nested(depth), 1, why));
        EXPECT_NE(why.find("nested deeper than 64 levels"), std::string::npos) << why;
    }
    why.clear();
    // The picture reader has the same guard. The levels hang below <img> here, so the root's name
    // gives no other ground for a refusal.
    EXPECT_FALSE(readPictureDocument("<img>" + nested(100000) + "</img>", "p", 1, why));
    EXPECT_NE(why.find("nested deeper"), std::string::npos) << why;
}

TEST(BlogReplyParserTest, TheGoldenPicturePayloadGivesItsPicture)
{
    const QByteArray xml = kxpeer::pictureDocument("a.png", "image/png");
    const QByteArray picture = QByteArray::fromHex("89504E470D0A1A0A0000");
    EXPECT_EQ(kxpeer::pictureReplyPayload("<img name=\"a.png\" content_type=\"image/png\"/>", picture)
                  .toHex()
                  .toUpper(),
              QByteArray(kGoldenPicturePayload));

    // The written-out golden bytes, the peer's own payload and that payload with four bytes more
    // must give one result. The picture length, not the payload's end, says where the picture
    // stops.
    for (const QByteArray &payload :
         {QByteArray::fromHex(kGoldenPicturePayload), kxpeer::pictureReplyPayload(xml, picture),
          // Bytes behind the picture are not part of it.
          kxpeer::pictureReplyPayload(xml, picture) + "tail"}) {
        std::string why;
        const QSharedPointer<KxBlogData> data = readPicture(payload, 77, why);
        ASSERT_TRUE(data) << why;
        EXPECT_EQ(data->seq, 77);
        EXPECT_EQ(data->interface_name, QStringLiteral("picture"));
        // Nothing else of the reply is set, and nothing is left undefined.
        EXPECT_EQ(data->user_id, 0);
        // req_count and start_id are 0 here and so is user_id, whereas a blog document without
        // these attributes gives -1 for each of them.
        EXPECT_EQ(data->req_count, 0);
        EXPECT_EQ(data->start_id, 0);
        EXPECT_FALSE(data->more);
        ASSERT_EQ(data->items.size(), 1);
        const auto record = data->items[0].dynamicCast<tagKxBlogPicture>();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->name, QStringLiteral("a.png"));
        EXPECT_EQ(record->content_type, QStringLiteral("image/png"));
        EXPECT_EQ(record->picture, picture);
        EXPECT_EQ(record->getId(), 0);
    }
}

TEST(BlogReplyParserTest, PicturePayloadsWhoseLengthsLieAreDropped)
{
    const QByteArray xml = "<img name=\"n\"/>";
    const QByteArray picture = "PICTURE";
    const QByteArray good = kxpeer::pictureReplyPayload(xml, picture);
    // The XML length sits behind the three leading words and the XML starts at 16. With 15 bytes
    // of XML the picture length is at 31, the 7 picture bytes start at 35, and the whole payload
    // has 42.
    const int xmlLengthAt = 12;
    const int pictureLengthAt = 16 + xml.size();
    auto withWord = [&good](int at, qint32 value) {
        QByteArray payload = good;
        for (int i = 0; i < 4; ++i)
            payload[at + i] = char((quint32(value) >> (24 - 8 * i)) & 0xFF);
        return payload;
    };
    struct Case
    {
        const char *what;
        QByteArray payload;
    };
    // 0x7FFFFFFF plus an offset overflows a signed 32-bit sum, so a bounds check that adds the two
    // in that width would go wrong on it. The XML length 42 - 16 - 3 = 23 ends the XML at 39 and
    // leaves 3 bytes, one too few for the picture length. A picture length of 8 asks for one byte
    // more than the 7 there are.
    const Case cases[] = {
        {"shorter than the header", good.left(15)},
        {"XML length 0", withWord(xmlLengthAt, 0)},
        {"negative XML length", withWord(xmlLengthAt, -5)},
        {"XML length beyond the payload", withWord(xmlLengthAt, good.size())},
        {"XML length at the largest", withWord(xmlLengthAt, 0x7FFFFFFF)},
        {"no room for the picture length", withWord(xmlLengthAt, good.size() - 16 - 3)},
        {"picture length 0", withWord(pictureLengthAt, 0)},
        {"negative picture length", withWord(pictureLengthAt, -1)},
        {"picture length one beyond the payload", withWord(pictureLengthAt, picture.size() + 1)},
        {"picture length at the largest", withWord(pictureLengthAt, 0x7FFFFFFF)},
        {"picture cut short", good.left(good.size() - 1)},
        {"root not img", kxpeer::pictureReplyPayload("<data/>", picture)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(readPicture(c.payload, 1, why));
        EXPECT_FALSE(why.empty());
    }
    std::string why;
    EXPECT_TRUE(readPicture(good, 1, why)) << why;
}

} // namespace
