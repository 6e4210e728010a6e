// What the service host and the micro-blog host answer the main panel: the
// key-value replies of get_url and get_token, and the friends timeline.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QSize>
#include <QString>

#include "FuzzInput.h"
#include "canvas/manager/HashReply.h"
#include "canvas/manager/TimelineRecords.h"

namespace {

// A size is the default or what the text said; values are texts.
void checkHashReply(const QString &text)
{
    canvas::manager::HashReply reply;
    reply.fromXml(text);
    for (const char *name : {"status", "url", "call-url", "call_url", "token", "msg-info", "hide"})
        reply.value(name);
    const QSize fallback(800, 600);
    reply.sizeValue("size", fallback);
    reply.sizeValue("msg-size", QSize(300, 485));
}

// Every field of a record has a name.
void checkTimeline(const QString &text)
{
    for (const canvas::manager::TimelineRecord &record : canvas::manager::timelineRecords(text)) {
        for (const auto &field : record) {
            if (field.first.empty())
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool silenced = (kxfuzz::silenceLogging(), true);
    (void)silenced;
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte();
    const std::vector<unsigned char> rest = input.rest();
    const QString text
        = QString::fromUtf8(reinterpret_cast<const char *>(rest.data()), static_cast<int>(rest.size()));
    if (mode % 2 == 0)
        checkHashReply(text);
    else
        checkTimeline(text);
    return 0;
}
