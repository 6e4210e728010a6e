/*
 * Runs a table of message texts through parseWebMessageText and compares every field of the result
 * with the row. A text is a run of key=value pairs joined by "&"; the rows fix that keys are
 * case-sensitive, that blanks are dropped even inside a title, and that the last of a repeated key
 * counts.
 */
#include "canvas/popview/WebMessageText.h"

#include <gtest/gtest.h>

namespace {

using canvas::popview::parseWebMessageText;
using canvas::popview::WebMessageFields;

struct MessageCase
{
    const char *text;
    // True as soon as the key occurs: "title" alone gives true with an empty text.
    bool hasTitle;
    const char *title;
    bool hasSize;
    // Together with hasSize this tells a malformed size from a missing one: "size=400" gives true
    // and false, a text without the key false and false.
    bool sizeValid;
    // QSize() is Qt's invalid size of -1 x -1, so a row expecting it fails on 0 x 0.
    QSize size;
};

// Also the seeds of fuzz/corpus/WebMessageFuzzer (fuzz/make_seeds.py).
const MessageCase kMessageCases[] = {
    {"title=A&size=400,300", true, "A", true, true, QSize(400, 300)},
    {" title = 账户 信息 & size = 520 , 360 ", true, "账户信息", true, true, QSize(520, 360)},
    {"size=400,300&title=B&other=1", true, "B", true, true, QSize(400, 300)},
    {"title=a=b", true, "a=b", false, false, QSize()},
    {"title=first&title=second", true, "second", false, false, QSize()},
    {"title", true, "", false, false, QSize()},
    {"", false, "", false, false, QSize()},
    {"&&=&", false, "", false, false, QSize()},
    {"Title=A&SIZE=1,1", false, "", false, false, QSize()},
    // A malformed size is reported as such and never becomes 0 x 0.
    {"size=400", false, "", true, false, QSize()},
    {"size=400,300,200", false, "", true, false, QSize()},
    {"size=a,b", false, "", true, false, QSize()},
    {"size=0,300", false, "", true, false, QSize()},
    {"size=-400,300", false, "", true, false, QSize()},
    {"size=99999999999,1", false, "", true, false, QSize()},
    {"size=,", false, "", true, false, QSize()},
    {"size=400,300&size=x", false, "", true, false, QSize()},
};

TEST(WebMessageTextTest, ReadsTitleAndSizeAsTheBridgeUsesThem)
{
    for (const MessageCase &c : kMessageCases) {
        SCOPED_TRACE(c.text);
        const WebMessageFields fields = parseWebMessageText(QString::fromUtf8(c.text));
        EXPECT_EQ(fields.hasTitle, c.hasTitle);
        EXPECT_EQ(fields.title, QString::fromUtf8(c.title));
        EXPECT_EQ(fields.hasSize, c.hasSize);
        EXPECT_EQ(fields.sizeValid, c.sizeValid);
        EXPECT_EQ(fields.size, c.size);
    }
}

} // namespace
