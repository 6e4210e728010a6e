#pragma once

#include <cstddef>
#include <string>

#include <QByteArray>
#include <QSharedPointer>

#include "control/blogcommander/KxBlogData.h"

namespace client2 {
namespace control {
namespace blogcommander {

// The readers of the micro-blog service's replies: pure functions from the
// payload (unmasked and inflated by the client) to one reply record. Each
// gives null and says why when the reply must be dropped; nothing is handed
// on half-read.

// Element nesting one reply document may have. The DOM parser takes stack
// for every level, so a deeper document is refused before it is parsed.
constexpr int kMaxDocumentDepth = 64;

// Type 1: two words, the text length L and L bytes of text; an optional
// prefix up to "</url>", then the document with the root "data".
QSharedPointer<tagKxBlogData> readBlogReply(const unsigned char *payload, std::size_t size, qint32 seq,
                                            std::string &whyDropped);
// Type 2: three words, the XML length X, X bytes of XML with the root "img",
// the picture length P and P bytes of picture.
QSharedPointer<tagKxBlogData> readPictureReply(const unsigned char *payload, std::size_t size, qint32 seq,
                                               std::string &whyDropped);

// The documents alone, behind their framing.
QSharedPointer<tagKxBlogData> readBlogDocument(const QByteArray &xml, qint32 seq, std::string &whyDropped);
QSharedPointer<tagKxBlogData> readPictureDocument(const QByteArray &xml, const QByteArray &picture,
                                                  qint32 seq, std::string &whyDropped);

} // namespace blogcommander
} // namespace control
} // namespace client2
