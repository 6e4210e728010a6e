#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include "control/blogcommander/KxBlogItem.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace blogcommander {

// The records of the micro-blog replies. Fields bear the names of the
// attributes or elements that fill them; every field starts at zero, false
// or empty, and the item handlers give each read field its own default.

// One block of a post: the post itself or the post or comment it refers to.
struct tagKxBlogPostBody
{
    qint32 id = 0;
    qint32 user_id = 0;
    qint32 feed_id = 0;
    qint32 transfer_count = 0;
    qint32 comment_count = 0;
    qint32 type = 0;
    bool is_transfered = false;
    bool video = false;
    bool user_vertified = false;
    QString pic;
    QString origin_pic;
    QString video_pic;
    QString video_url;
    QString at;
    QString agent;
    QString user_head;
    QString user_nickname;
    QString content;
    bool is_favor = false;
    QString collected_time;
};

// A post or a comment.
struct KXCONTROL_EXPORT tagKxBlogPost : tagKxBlogItem
{
    qint32 getId() const override; // post.id

    tagKxBlogPostBody post;
    tagKxBlogPostBody root_post;
};

struct KXCONTROL_EXPORT tagKxBlogUser : tagKxBlogItem
{
    qint32 getId() const override; // id

    qint32 id = 0;
    QString nickname;
    QString head;
    QString head_30;
    QString head_50;
    QString head_100;
    QString head_180;
    qint32 is_followed = 0;
    qint32 collect_count = 0;
    qint32 post_count = 0;
    qint32 follow_count = 0;
    qint32 fans_count = 0;
    qint32 stock_count = 0;
    qint32 topic_count = 0;
    qint32 last_post_id = 0;
    bool vertified = false;
    QString area;
    qint32 sex = 0;
    QString last_post_content;
    QString good_at;
    QString user_type;
    QString v_reason;
};

// A user in detail.
struct KXCONTROL_EXPORT tagKxBlogProfile : tagKxBlogUser
{
    qint32 rec_type = 0;
    QString comment;
};

// A suggested user with some of the users it shares with the reader.
struct KXCONTROL_EXPORT tagKxBlogLikeUser : tagKxBlogUser
{
    qint32 total_count = 0;
    // Only id, head and nickname of each are read.
    QVector<tagKxBlogUser> middle_users;
};

// A private letter.
struct KXCONTROL_EXPORT tagKxBlogLetter : tagKxBlogItem
{
    qint32 getId() const override; // id

    qint32 id = 0;
    QString at;
    QString letter_content;
    qint32 sender_id = 0;
    QString sender_nickname;
    QString sender_head;
    bool sender_vertified = false;
    qint32 recipient_id = 0;
    QString recipient_nickname;
    QString recipient_head;
    bool recipient_vertified = false;
};

// A conversation and its last letter.
struct KXCONTROL_EXPORT tagKxBlogLetterGroup : tagKxBlogItem
{
    qint32 getId() const override; // id

    qint32 id = 0;
    qint32 count = 0;
    qint32 unread_count = 0;
    tagKxBlogLetter last_letter;
};

// A stock's page in the micro-blog; getId is 0.
struct KXCONTROL_EXPORT tagKxBlogStock : tagKxBlogItem
{
    QString market;
    QString code;
    QString name;
    double current_price = 0.0;
    double rate = 0.0;
    qint32 fans_count = 0;
    bool is_followed = false;
    QString icon;
    qint32 posts_count = 0;
    QString intro;
};

// A topic; getId is 0.
struct KXCONTROL_EXPORT tagKxBlogTopic : tagKxBlogItem
{
    qint32 post_count = 0;
    bool is_followed = false;
    QString topic_content;
    QString icon;
    QString intro;
};

// The reader's own settings.
struct KXCONTROL_EXPORT tagKxBlogUserSetting : tagKxBlogItem
{
    qint32 getId() const override; // user_id

    qint32 user_id = 0;
    qint32 sex = 0;
    QString email;
    QString nickname;
    QString province;
    QString city;
    QString birthday;
    qint32 sex_limit = 0;
    qint32 birthday_limit = 0;
    qint32 location_limit = 0;
    QString comment;
};

// Counters of unread events; getId is 0.
struct KXCONTROL_EXPORT tagKxBlogUserTip : tagKxBlogItem
{
    qint32 comment = 0;
    qint32 atme = 0;
    qint32 post = 0;
    qint32 follow = 0;
    qint32 letter = 0;
    QString nickname;
    bool user_vertified = false;
};

// A text whose links the service has shortened; getId is 0.
struct KXCONTROL_EXPORT tagKxBlogShortUrl : tagKxBlogItem
{
    QString short_url_scheme;
    QString short_url_domain;
    QString content;
};

// A downloaded picture: the encoded image file as it came; getId is 0.
struct KXCONTROL_EXPORT tagKxBlogPicture : tagKxBlogItem
{
    QString name;
    QString content_type;
    QByteArray picture;
};

} // namespace blogcommander
} // namespace control
} // namespace client2
