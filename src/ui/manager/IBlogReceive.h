#pragma once

#include <QImage>
#include <QSharedPointer>
#include <QString>

#include "control/blogcommander/KxBlogData.h"

namespace ui {
namespace manager {

// Whoever asked the micro-blog data manager for data, a picture or a post.
// Called on the GUI thread with the request's id; a null answer means that
// none will come (none in memory, or the request was given up).
class IBlogReceive
{
public:
    virtual void recvBlogData(int id, QSharedPointer<client2::control::blogcommander::KxBlogData> data) = 0;
    virtual void recvBlogPicture(int id, QString url, QSharedPointer<QImage> image) = 0;

protected:
    // Receivers are never deleted through this interface.
    ~IBlogReceive() = default;
};

} // namespace manager
} // namespace ui
