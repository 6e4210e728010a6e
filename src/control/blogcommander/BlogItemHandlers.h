#pragma once

#include <QDomElement>
#include <QSharedPointer>

#include "control/blogcommander/KxBlogItem.h"

namespace client2 {
namespace control {
namespace blogcommander {

// Builds one record from one item element of a reply. The target, when not
// null, is a record to fill instead of a new one; only some handlers use it.
// A handler returns null only when the item must not be handed on at all.
using ItemHandler
    = QSharedPointer<tagKxBlogItem> (*)(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);

// The micro-blog handlers: each always returns a record, with defaults for
// whatever the element lacks.
QSharedPointer<tagKxBlogItem> parseBlogPost(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parsePostDetail(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseBlogComment(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
// Fills the target when it is a user (or derived from one).
QSharedPointer<tagKxBlogItem> parseBlogUser(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseBlogProfile(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseBlogLikeUser(const QDomElement &item,
                                                QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseBlogLetter(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseBlogLetterGroup(const QDomElement &item,
                                                   QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseBlogStock(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseBlogTopic(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseBlogUserSetting(const QDomElement &item,
                                                   QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseBlogUserTip(const QDomElement &item, QSharedPointer<tagKxBlogItem> target);
QSharedPointer<tagKxBlogItem> parseBlogShortUrl(const QDomElement &item,
                                                QSharedPointer<tagKxBlogItem> target);

} // namespace blogcommander
} // namespace control
} // namespace client2
