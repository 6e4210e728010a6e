/*
 * Turns the bytes of a micro-blog or picture reply into one tagKxBlogData, or into null with a
 * reason in whyDropped. The two payload readers check the framing against the real size, cut out
 * the text and the picture, and pass them to the document readers. Those call parseDocument, which
 * scans the XML before building the DOM, and then fill the record. In a blog document the handler
 * table decides which children of the root become items; a picture document yields exactly one
 * item.
 */
#include "control/blogcommander/BlogReplyParser.h"

#include <cstdint>
#include <limits>

#include <boost/format.hpp>

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamReader>

#include "control/blogcommander/BlogHandlerTable.h"
#include "control/blogcommander/BlogValueReaders.h"
#include "control/blogcommander/KxBlogRecords.h"

namespace client2 {
namespace control {
namespace blogcommander {

namespace {

// Two words and the length word at offset 8: 3 * 4 = 12 bytes before the text.
constexpr std::size_t kBlogHeaderSize = 12;
// Three words and the XML length at offset 12. The picture length is not part of it, because its
// place depends on the XML length.
constexpr std::size_t kPictureHeaderSize = 16;
constexpr std::size_t kWordSize = 4;
// Parts become QByteArrays, whose sizes are ints.
constexpr std::size_t kMaxPayloadSize = std::size_t(std::numeric_limits<int>::max());
const char kUrlEnd[] = "</url>";

// Reads a signed big-endian word byte by byte, so the address needs no alignment; the caller must
// have checked that four bytes are there. 00 00 01 2C gives 300, and FF FF FF FF gives -1, which
// the callers refuse with their <= 0 tests.
std::int32_t wordAt(const unsigned char *bytes)
{
    const std::uint32_t value = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16)
        | (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
    return static_cast<std::int32_t>(value);
}

// Copies the bytes, so the result outlives the payload. The size must fit an int, which the
// kMaxPayloadSize checks ensure.
QByteArray bytesAt(const unsigned char *bytes, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), int(size));
}

// Walks the document without building it; false when it nests deeper than
// the limit or is not well-formed.
bool scanDocument(const QByteArray &xml, std::string &whyDropped)
{
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The root counts as level 1, so 64 nested levels pass and the 65th start tag ends the
        // scan.
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxDocumentDepth) {
            whyDropped = (boost::format("elements nested deeper than %1% levels") % kMaxDocumentDepth).str();
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // The loop also ends on a parse error, so reaching the end does not yet mean the document is
    // well-formed.
    if (reader.hasError()) {
        whyDropped = (boost::format("not well-formed XML: %1% at line %2%, column %3%")
                      % reader.errorString().toStdString() % reader.lineNumber() % reader.columnNumber())
                         .str();
        return false;
    }
    return true;
}

// On false the document may already be filled, as with a wrong root, so callers use it only after
// true.
bool parseDocument(const QByteArray &xml, const char *rootName, QDomDocument &document,
                   std::string &whyDropped)
{
    if (!scanDocument(xml, whyDropped))
        return false;
    QString message;
    int line = 0;
    int column = 0;
    // With namespace processing off, tagName gives names as written, prefix included; the root
    // test and the table lookup compare against that form.
    if (!document.setContent(xml, false, &message, &line, &column)) {
        whyDropped = (boost::format("not well-formed XML: %1% at line %2%, column %3%")
                      % message.toStdString() % line % column)
                         .str();
        return false;
    }
    const QString name = document.documentElement().tagName();
    if (name != QLatin1String(rootName)) {
        whyDropped = (boost::format("root element <%1%>, not <%2%>") % name.toStdString() % rootName).str();
        return false;
    }
    return true;
}

// A missing id or req_count becomes -1, which keeps it apart from a real 0. The success and error
// values are only copied: a reply that reports a failure is still handed on.
void readRootAttributes(const QDomElement &root, tagKxBlogData &data)
{
    data.interface_name = attrToString(attrOf(root, "interface_name"), "");
    data.success = attrToInt(attrOf(root, "success"), 0);
    data.error = attrToString(attrOf(root, "error"), "");
    data.user_id = attrToInt(attrOf(root, "user_id"), -1);
    data.req_direction = attrToInt(attrOf(root, "req_direction"), 0);
    data.req_count = attrToInt(attrOf(root, "req_count"), -1);
    // Taken from the attribute as sent, not counted, so it can differ from the number of items in
    // the record.
    data.return_count = attrToInt(attrOf(root, "return_count"), 0);
    data.total_count = attrToInt(attrOf(root, "total_count"), 0);
    data.start_id = attrToInt(attrOf(root, "start_id"), -1);
    data.end_id = attrToInt(attrOf(root, "end_id"), -1);
    data.more = attrToBool(attrOf(root, "more"), false);
}

// The null target makes the handler build a new record. One refusal costs the whole reply, since
// the caller then returns null.
bool appendItem(const QDomElement &element, ItemHandler handler, tagKxBlogData &data, std::string &whyDropped)
{
    QSharedPointer<tagKxBlogItem> record = handler(element, QSharedPointer<tagKxBlogItem>());
    if (!record) {
        whyDropped = (boost::format("item <%1%> refused") % element.tagName().toStdString()).str();
        return false;
    }
    data.items.append(record);
    return true;
}

} // namespace

QSharedPointer<tagKxBlogData> readBlogReply(const unsigned char *payload, std::size_t size, qint32 seq,
                                            std::string &whyDropped)
{
    // The lower bound must hold before the length word is read; the upper one keeps the later
    // conversions to int in range.
    if (!payload || size < kBlogHeaderSize || size > kMaxPayloadSize) {
        whyDropped = (boost::format("payload of %1% bytes") % size).str();
        return {};
    }
    const std::int32_t length = wordAt(payload + 8);
    // The match must be exact: a payload of 112 bytes needs a length of 100. The sign is tested
    // first because a negative length would turn into a huge unsigned number.
    if (length <= 0 || size != kBlogHeaderSize + std::size_t(length)) {
        whyDropped = (boost::format("payload of %1% bytes with a text length of %2%") % size % length).str();
        return {};
    }
    QByteArray text = bytesAt(payload + kBlogHeaderSize, std::size_t(length));
    // The service may put the requested path first, closed by the marker.
    const int marker = text.indexOf(kUrlEnd);
    // The first marker counts, and it goes together with the prefix: in "/a</url><data/>" it is
    // found at 2, so 2 + 6 bytes are removed and "<data/>" is left. The 1 taken off sizeof is the
    // closing zero of the literal. Text without a marker is parsed whole.
    if (marker >= 0)
        text.remove(0, marker + int(sizeof(kUrlEnd) - 1));
    return readBlogDocument(text, seq, whyDropped);
}

QSharedPointer<tagKxBlogData> readPictureReply(const unsigned char *payload, std::size_t size, qint32 seq,
                                               std::string &whyDropped)
{
    if (!payload || size < kPictureHeaderSize || size > kMaxPayloadSize) {
        whyDropped = (boost::format("picture payload of %1% bytes") % size).str();
        return {};
    }
    // Both lengths are held against what the payload has left.
    const std::int32_t xmlLength = wordAt(payload + 12);
    // Each subtraction follows a test that keeps it from going below zero, so the order of the
    // conditions matters. With 50 bytes, an XML length of 30 leaves 4, just enough for the picture
    // length; 31 leaves 3 and is refused.
    if (xmlLength <= 0 || std::size_t(xmlLength) > size - kPictureHeaderSize
        || size - kPictureHeaderSize - std::size_t(xmlLength) < kWordSize) {
        whyDropped
            = (boost::format("picture payload of %1% bytes with an XML length of %2%") % size % xmlLength)
                  .str();
        return {};
    }
    // For an XML length of 100 the picture starts at 16 + 100 + 4 = 120 and its length word stands
    // at 116.
    const std::size_t pictureAt = kPictureHeaderSize + std::size_t(xmlLength) + kWordSize;
    const std::int32_t pictureLength = wordAt(payload + pictureAt - kWordSize);
    // Unlike the blog text, the picture may be followed by further bytes, which are ignored.
    if (pictureLength <= 0 || std::size_t(pictureLength) > size - pictureAt) {
        whyDropped = (boost::format("picture payload of %1% bytes with a picture length of %2%") % size
                      % pictureLength)
                         .str();
        return {};
    }
    return readPictureDocument(bytesAt(payload + kPictureHeaderSize, std::size_t(xmlLength)),
                               bytesAt(payload + pictureAt, std::size_t(pictureLength)), seq, whyDropped);
}

QSharedPointer<tagKxBlogData> readBlogDocument(const QByteArray &xml, qint32 seq, std::string &whyDropped)
{
    QDomDocument document;
    if (!parseDocument(xml, "data", document, whyDropped))
        return {};
    const QDomElement root = document.documentElement();
    QSharedPointer<tagKxBlogData> data(new tagKxBlogData);
    data->seq = seq;
    readRootAttributes(root, *data);

    const HandlerTable &table = handlerTable();
    for (QDomElement element = root.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        // Children of the root without a row in the table are skipped, so an unknown element does
        // not cost the reply.
        const auto row = table.constFind(element.tagName());
        if (row == table.constEnd())
            continue;
        const QString &itemName = row->first;
        const ItemHandler handler = row->second;
        // When the row's item name is the element's own tag, the element itself is the item.
        // Otherwise it is a container, and only its direct children of that name are read.
        if (itemName == element.tagName()) {
            if (!appendItem(element, handler, *data, whyDropped))
                return {};
            continue;
        }
        // Items are appended in document order, which getStartID and getEndID depend on.
        for (QDomElement item = element.firstChildElement(itemName); !item.isNull();
             item = item.nextSiblingElement(itemName)) {
            if (!appendItem(item, handler, *data, whyDropped))
                return {};
        }
    }
    // A reply in which no item was found is still valid and goes out with an empty list.
    return data;
}

QSharedPointer<tagKxBlogData> readPictureDocument(const QByteArray &xml, const QByteArray &picture,
                                                  qint32 seq, std::string &whyDropped)
{
    QDomDocument document;
    if (!parseDocument(xml, "img", document, whyDropped))
        return {};
    const QDomElement root = document.documentElement();
    QSharedPointer<tagKxBlogPicture> record(new tagKxBlogPicture);
    record->name = attrToString(attrOf(root, "name"), "");
    record->content_type = attrToString(attrOf(root, "content_type"), "");
    record->picture = picture;

    QSharedPointer<tagKxBlogData> data(new tagKxBlogData);
    data->seq = seq;
    // A fixed name, not read from the document; the root attributes a blog reply has are not
    // looked for here.
    data->interface_name = QStringLiteral("picture");
    data->items.append(record);
    return data;
}

} // namespace blogcommander
} // namespace control
} // namespace client2
