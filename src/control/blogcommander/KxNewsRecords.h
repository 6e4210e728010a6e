#pragma once

#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include "control/blogcommander/KxBlogItem.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace blogcommander {

// The news records of the micro-blog replies. Fields bear the names of the
// elements that fill them; every field starts at zero, false or empty, and
// the item handlers give each read field its own default.

// A news channel ("channel", or "feed" inside a subscription group).
struct KXCONTROL_EXPORT tagKxNewsChannel : tagKxBlogItem
{
    qint32 getId() const override; // feed_id

    qint32 feed_id = 0;
    QString usertype;
    QString title;
    QString description;
    QString link;
    QString language;
    QString pubDate;
    qint32 subscribe_count = 0;
    qint32 unread_count = 0; // read only inside a subscription group
    bool if_subscribed = false;
    QString logo;
};

// A news item.
struct KXCONTROL_EXPORT tagKxNewsInfo : tagKxBlogItem
{
    qint32 getId() const override; // post_id

    qint32 post_id = 0;
    qint32 feed_id = 0;
    qint32 comment_count = 0;
    bool has_read = false;
    QString title;
    QString link;
    QString image_link;
    QString description;
    QString pubDate;
    QString feed_name;
    bool if_subscribed = false;
    bool if_hot = false;
    bool if_collected = false;
    bool if_shared = false;
};

// The body of a news item: text and image segments in document order.
struct KXCONTROL_EXPORT tagKxNewsContent : tagKxBlogItem
{
    enum SegmentKind { Text = 1, Image = 2 };

    qint32 getId() const override; // post_id

    qint32 post_id = 0;
    QVector<QPair<QString, int>> segments;
};

// A comment on a news item.
struct KXCONTROL_EXPORT tagKxNewsComment : tagKxBlogItem
{
    qint32 getId() const override; // comment_id

    qint32 comment_id = 0;
    QString comment_date;
    qint32 user_id = 0;
    QString user_name;
    QString face;
    QString comment_content;
    bool if_vuser = false;
    bool if_attentioned = false;
    QString agent;
};

// A user's share of a news item.
struct KXCONTROL_EXPORT tagKxNewsShare : tagKxNewsInfo
{
    qint32 getId() const override; // transfer_id, not post_id

    qint32 transfer_id = 0;
    QString share_content;
    QString share_date;
    qint32 user_id = 0;
    QString user_name;
};

// A single text value; getId is 0.
struct KXCONTROL_EXPORT tagKxNewsString : tagKxBlogItem
{
    QString value;
};

// One action of a followed user.
struct KXCONTROL_EXPORT tagKxNewsFriendMovement : tagKxBlogItem
{
    qint32 getId() const override; // target_id

    qint32 user_id = 0;
    QString user_name;
    QString user_face;
    QString action_time;
    QString action_type;
    qint32 target_id = 0;
    QString target_title;
    QString feed_id; // of a commented item, as the text came
    QString feed_name;
};

// A user's news profile.
struct KXCONTROL_EXPORT tagKxNewsPersonalInfo : tagKxBlogItem
{
    qint32 getId() const override; // user_id

    qint32 user_id = 0;
    QString user_name;
    QString face;
    QString fancy;
    bool if_follow = false;
    qint32 collect_count = 0;
    qint32 post_count = 0;
    qint32 followee_count = 0;
    qint32 follower_count = 0;
    qint32 transfer_count = 0;
};

// A subscription group: its channels and its sub-groups.
struct KXCONTROL_EXPORT tagKxNewsSubscribeGroup : tagKxBlogItem
{
    qint32 getId() const override; // group_id

    qint32 group_id = 0;
    QString group_name;
    QVector<QSharedPointer<tagKxNewsChannel>> feeds;
    QVector<QSharedPointer<tagKxNewsSubscribeGroup>> groups;
};

} // namespace blogcommander
} // namespace control
} // namespace client2
