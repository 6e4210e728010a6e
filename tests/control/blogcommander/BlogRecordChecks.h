/*
 * Declares checks for the kinds of record that blog replies are turned into, all with the
 * signature of RecordCheck, so that a test table can hold them side by side and call them without
 * knowing the kind. A check gets the record as a BlogItem, along with the PeerElement the peer
 * sent, and compares the two. Pairing them is left to the caller: record i of a reply goes with
 * item i of its container, since a check sees one pair at a time.
 */
#pragma once

#include <functional>

#include <QByteArray>

#include "control/blogcommander/KxBlogItem.h"
#include "peers/BlogPeerDocuments.h"

namespace kxtest {

using BlogItem = client2::control::blogcommander::tagKxBlogItem;

// Checks one record field by field against the item element it was read
// from: each field against the attribute or element the record tables name
// for it, each field the tables leave unread against its zero.
using RecordCheck = std::function<void(const BlogItem *record, const kxpeer::PeerElement &item)>;

void checkPost(const BlogItem *record, const kxpeer::PeerElement &item);
void checkPostDetail(const BlogItem *record, const kxpeer::PeerElement &item);
void checkComment(const BlogItem *record, const kxpeer::PeerElement &item);
void checkUser(const BlogItem *record, const kxpeer::PeerElement &item);
// Takes <user_detail> items, whether the element stands alone under the root or inside
// <invitation_users> or <recommended_users>.
void checkProfile(const BlogItem *record, const kxpeer::PeerElement &item);
void checkLikeUser(const BlogItem *record, const kxpeer::PeerElement &item);
void checkLetter(const BlogItem *record, const kxpeer::PeerElement &item);
void checkLetterGroup(const BlogItem *record, const kxpeer::PeerElement &item);
// One check serves both <stock> items and a lone <stock_detail>; checkTopic does the same for
// <topic> and <topic_detail>.
void checkStock(const BlogItem *record, const kxpeer::PeerElement &item);
void checkTopic(const BlogItem *record, const kxpeer::PeerElement &item);
void checkUserSetting(const BlogItem *record, const kxpeer::PeerElement &item);
void checkUserTip(const BlogItem *record, const kxpeer::PeerElement &item);
void checkShortUrl(const BlogItem *record, const kxpeer::PeerElement &item);

void checkNewsChannel(const BlogItem *record, const kxpeer::PeerElement &item);
void checkNewsInfo(const BlogItem *record, const kxpeer::PeerElement &item);
void checkNewsContent(const BlogItem *record, const kxpeer::PeerElement &item);
void checkNewsComment(const BlogItem *record, const kxpeer::PeerElement &item);
void checkNewsShare(const BlogItem *record, const kxpeer::PeerElement &item);
void checkNewsString(const BlogItem *record, const kxpeer::PeerElement &item);
void checkMovement(const BlogItem *record, const kxpeer::PeerElement &item);
void checkPersonalInfo(const BlogItem *record, const kxpeer::PeerElement &item);
void checkSubscribeGroup(const BlogItem *record, const kxpeer::PeerElement &item);

} // namespace kxtest
