/*
 * Checks the text work of a mail session as plain functions, without a socket. Server replies are
 * recognised at the front of a buffer, addresses and header texts are checked or encoded before
 * use, and a message is turned into the bytes that follow DATA. The tables hold exact results,
 * since a stray line end or dot would change how the receiver reads the session.
 */
#include "net/SmtpText.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

using namespace client2::net;

namespace {

TEST(SmtpTextTest, RepliesEndWithTheirFinalLineAndCarryItsCode)
{
    struct Case
    {
        const char *name;
        QByteArray buffer;
        bool complete;
        int code;
        int lines;
        // Bytes the reply takes in the buffer, line end included, so that what follows can be told
        // apart: "334 VXNl\r\n" takes 10 and leaves "235 ok\r\n" for the next parse.
        int length;
    };
    // A reply ends at the first finished line without a hyphen behind its code. A finished line
    // that is no reply line completes too, with code 0 and no text lines, so it is not mistaken
    // for a reply still arriving.
    const Case cases[] = {
        {"one line", "250 ok\r\n", true, 250, 1, 8},
        {"code alone", "354\r\n", true, 354, 1, 5},
        {"bare LF", "220 hi\n", true, 220, 1, 7},
        {"continuation only", "250-first\r\n", false, 0, 0, 0},
        {"line not ended", "250 ok", false, 0, 0, 0},
        {"two digits so far", "25", false, 0, 0, 0},
        {"multi-line", "250-a\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n", true, 250, 3, 37},
        {"next reply left behind", "334 VXNl\r\n235 ok\r\n", true, 334, 1, 10},
        // The success code inside a failure's text must not count.
        {"failure mentioning success", "535 5.7.8 not 235\r\n", true, 535, 1, 19},
        {"failure after success lines", "235-maybe\r\n535 no\r\n", true, 535, 2, 19},
        {"no digits", "hello\r\n", true, 0, 0, 7},
        {"digits then garbage", "250x\r\n", true, 0, 0, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SmtpReply reply = parseSmtpReply(c.buffer);
        EXPECT_EQ(reply.complete, c.complete);
        EXPECT_EQ(reply.code, c.code);
        // For an incomplete reply the lines and length in the table are fillers and are not
        // compared.
        if (c.complete) {
            EXPECT_EQ(reply.lines.size(), c.lines);
            EXPECT_EQ(reply.length, c.length);
        }
    }
    const SmtpReply ehlo = parseSmtpReply("250-kovex\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n");
    EXPECT_EQ(ehlo.lines, (QList<QByteArray> {"kovex", "STARTTLS", "AUTH LOGIN"}));
}

// A bracket or line break inside an address would end it early and let the rest be read as another
// command. Control characters and brackets are refused for that reason, and so is an empty
// address, while non-ASCII letters pass.
TEST(SmtpTextTest, AddressesCannotLeaveTheirBrackets)
{
    struct Case
    {
        QString address;
        bool safe;
    };
    const Case cases[] = {
        {"friend@kovex.test", true},
        {QString::fromUtf8("用户@kovex.test"), true},
        {"", false},
        {"a@b.c>\r\nRCPT TO:<evil@x.y", false},
        {"a@b.c\nDATA", false},
        {"a@b.c\r", false},
        {"<a@b.c>", false},
        {"a@b.c>", false},
        {QString("a@b.c") + QChar(0) + "x", false},
        {"a@b.c\tx", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(isSafeMailAddress(c.address), c.safe);
    }
    EXPECT_TRUE(hasLineBreak("a\rb"));
    EXPECT_TRUE(hasLineBreak("a\nb"));
    EXPECT_FALSE(hasLineBreak("a b"));
}

TEST(SmtpTextTest, NonAsciiHeaderTextsBecomeEncodedWords)
{
    // Base64 of the UTF-8 bytes from Python's base64 module.
    struct Case
    {
        const char *name;
        QString text;
        bool displayName;
        QString expected;
    };
    // A display name stands bare in front of the bracketed address, so a quote or bracket in it
    // forces encoding. The subject "Weekly report <1>" has no such neighbour and stays plain.
    const Case cases[] = {
        {"ascii subject", "Weekly report <1>", false, "Weekly report <1>"},
        {"chinese subject", QString::fromUtf8("你好"), false, "=?UTF-8?B?5L2g5aW9?="},
        {"ascii name", "Kovex Desk", true, "Kovex Desk"},
        {"chinese name", QString::fromUtf8("行情中心"), true, "=?UTF-8?B?6KGM5oOF5Lit5b+D?="},
        {"name with a bracket", "a<b", true, "=?UTF-8?B?YTxi?="},
        {"name with a quote", "a\"b", true, "=?UTF-8?B?YSJi?="},
        {"tab in a subject", "a\tb", false, "=?UTF-8?B?YQli?="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.displayName ? encodeDisplayName(c.text) : encodeSubject(c.text), c.expected);
    }

    // A long text is split into words of whole characters, each within the
    // 75 characters an encoded word may have, on folded lines.
    const QString longText
        = QString::fromUtf8("证券行情分析客户端每日报告").repeated(3) + QString::fromUtf8("😀");
    // The text is 39 characters of 3 bytes and one of 4, 121 bytes in all. The frame of an encoded
    // word takes 12 of its 75 characters, which leaves room for 60 of base64 or 45 bytes, so at
    // least three words are needed.
    const QString encoded = encodeSubject(longText);
    const QStringList words = encoded.split(QStringLiteral("\n "));
    ASSERT_GT(words.size(), 1);
    QByteArray decoded;
    const QRegularExpression word(QStringLiteral("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=$"));
    for (const QString &w : words) {
        EXPECT_LE(w.size(), 75);
        const QRegularExpressionMatch match = word.match(w);
        ASSERT_TRUE(match.hasMatch()) << w.toStdString();
        // A character cut in two would decode to a replacement character, and the way back to
        // UTF-8 would then give other bytes than the piece.
        const QByteArray piece = QByteArray::fromBase64(match.captured(1).toLatin1());
        // Each word decodes on its own.
        EXPECT_EQ(QString::fromUtf8(piece).toUtf8(), piece);
        decoded += piece;
    }
    EXPECT_EQ(QString::fromUtf8(decoded), longText);
}

// The header lines end in a bare LF here; smtpDataBytes makes CRLF of such line ends.
TEST(SmtpTextTest, TheMessageHasAnEmptyLineBetweenHeaderAndBody)
{
    EXPECT_EQ(mailMessage("Kovex", "sender@kovex.test", "friend@kovex.test", "Hi", "<p>body</p>"),
              QString("Accept-Language: zh-CH\n"
                      "Accept-Charset: ISO-8859-1,gbk\n"
                      "Content-Type: text/html; charset=gbk\n"
                      "To: <friend@kovex.test>\n"
                      "From: Kovex<sender@kovex.test>\n"
                      "Subject: Hi\n"
                      "\n"
                      "<p>body</p>"));
}

// A line holding a lone dot ends the data, and the receiver strips one dot from other lines that
// begin with one. Line ends must be unified before dots are doubled: in "a\r.\r\nb" the dot begins
// a line only once the lone CR counts as a line end.
TEST(SmtpTextTest, DataLinesEndInCrLfAndLeadingDotsAreDoubled)
{
    struct Case
    {
        const char *name;
        QString message;
        QByteArray expected;
    };
    const Case cases[] = {
        {"dot lines", "a\n.\n..\n.x\nb.c\n.", "a\r\n..\r\n...\r\n..x\r\nb.c\r\n..\r\n\r\n.\r\n"},
        {"dot first", ".start", "..start\r\n\r\n.\r\n"},
        {"CRLF and lone CR", "a\r\nb\rc\n", "a\r\nb\r\nc\r\n\r\n\r\n.\r\n"},
        {"a dot behind a lone CR", "a\r.\r\nb", "a\r\n..\r\nb\r\n\r\n.\r\n"},
        {"GBK body", QString::fromUtf8("中文"), QByteArray::fromHex("d6d0cec4") + "\r\n\r\n.\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = smtpDataBytes(c.message);
        EXPECT_EQ(data, c.expected);
        // Nothing but the terminator may end the data.
        EXPECT_EQ(data.indexOf("\r\n.\r\n"), data.size() - 5);
    }
}

} // namespace
