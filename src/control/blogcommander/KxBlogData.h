#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include "control/blogcommander/KxBlogItem.h"
#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace blogcommander {

// One reply of the micro-blog service: the attributes of the document's root
// element and the records of its items, in document order. The caller
// matches it to its request by seq alone. A picture reply sets only
// interface_name, seq and its one item; its other fields stay zero.
struct tagKxBlogData
{
    QString interface_name; // "picture" for a picture reply
    qint32 seq = 0;
    qint32 success = 0;
    QString error;
    qint32 user_id = 0;
    qint32 req_direction = 0;
    qint32 req_count = 0;
    qint32 return_count = 0;
    qint32 total_count = 0;
    qint32 start_id = 0;
    qint32 end_id = 0;
    bool more = false;
    QVector<QSharedPointer<tagKxBlogItem>> items;
};

// The name the signals and the receivers use.
using KxBlogData = tagKxBlogData;

// getId of the first and of the last item; 0 when there are none.
KXCONTROL_EXPORT qint32 getStartID(QSharedPointer<tagKxBlogData> data);
KXCONTROL_EXPORT qint32 getEndID(QSharedPointer<tagKxBlogData> data);

// Registers what the commander's queued signals carry, under the names of
// their signatures: "std::string", "QSharedPointer<KxBlogData>" and the
// record pointer. Safe to call more than once, from any thread.
KXCONTROL_EXPORT void registerBlogMetaTypes();

} // namespace blogcommander
} // namespace control
} // namespace client2

Q_DECLARE_METATYPE(QSharedPointer<client2::control::blogcommander::tagKxBlogData>)
