#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QtGlobal>

#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace blogcommander {

// The base of every micro-blog and news record. Records are built once by
// their item handler and then only read, shared through QSharedPointer.
struct KXCONTROL_EXPORT tagKxBlogItem
{
    // Virtual so that a record released through any of its bases is
    // destroyed whole.
    virtual ~tagKxBlogItem();
    // The record's numeric id; 0 for records that have none.
    virtual qint32 getId() const;
};

} // namespace blogcommander
} // namespace control
} // namespace client2

Q_DECLARE_METATYPE(QSharedPointer<client2::control::blogcommander::tagKxBlogItem>)
