#pragma once

#include <QString>

namespace ui {
namespace manager {

// Posts a request path to the micro-blog server, which adds the user's
// identity to it; the micro-blog data manager implements it. outId receives
// the request's id.
class IBlogDataPoster
{
public:
    virtual void postData(const QString &path, const QString &text, int *outId) = 0;

protected:
    // Posters are never deleted through this interface.
    ~IBlogDataPoster() = default;
};

} // namespace manager
} // namespace ui
