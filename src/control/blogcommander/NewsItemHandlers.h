#pragma once

#include <QDomElement>
#include <QSharedPointer>

#include "control/blogcommander/BlogItemHandlers.h"

namespace client2 {
namespace control {
namespace blogcommander {

// Levels of subscription groups one reply may hold, the outermost included.
// Each level is read by one more call; a deeper tree is refused as a whole.
constexpr int kMaxSubscribeGroupDepth = 32;

// The news handlers. Each reads the child elements of its item.
QSharedPointer<tagKxBlogItem> parseNewsChannel(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
// Fills the target when it is a news item (or a share).
QSharedPointer<tagKxBlogItem> parseNewsInfo(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseNewsContent(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseNewsComment(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseNewsShare(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseNewsString(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseNewsFriendMovement(const QDomElement &item,
                                                      QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseNewsPersonalInfo(const QDomElement &item,
                                                    QSharedPointer<tagKxBlogItem> target);
// Fills the target when it is a subscription group. Null, with a log line,
// when the groups nest deeper than kMaxSubscribeGroupDepth.
QSharedPointer<tagKxBlogItem> parseNewsSubscribeGroup(const QDomElement &item,
                                                      QSharedPointer<tagKxBlogItem> target);

} // namespace blogcommander
} // namespace control
} // namespace client2
