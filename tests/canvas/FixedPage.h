#pragma once

#include "canvas/command/IGetPage.h"

namespace kxtest {

// A page that names a fixed id, for canvases that ask their page which it is.
class FixedPage : public canvas::command::IGetPage
{
public:
    explicit FixedPage(int id)
        : m_id(id)
    {
    }
    int pageId() const override { return m_id; }

private:
    int m_id;
};

} // namespace kxtest
