#pragma once

#include <log4cxx/logger.h>

#include <QMutex>
#include <QObject>
#include <QSharedPointer>

#include "kxlib/KxExport.h"

namespace client2 {
namespace data {
class KxData;
}
namespace control {
namespace blogcommander {
class KxBlogCommander;
}
namespace quote {
class QuoteCommander;
}

// kxcontrol's entry object: owns the commanders and places them and their
// connections on threads of kxcontrol's pool. The GUI creates one, starts it
// once, and reaches the commanders and the data store through it.
class KXCONTROL_EXPORT KxController : public QObject
{
    Q_OBJECT

public:
    explicit KxController(log4cxx::LoggerPtr logger);
    ~KxController() override;

    // Takes four threads from the pool: the first for the controller, the
    // commanders and the quote client's packages, the second for the quote
    // connection, the third for the micro-blog connection, the fourth for
    // the speed-test connections. Meant to run once.
    void start();
    void reset();

    QSharedPointer<quote::QuoteCommander> getQuoteCommander() const;
    QSharedPointer<data::KxData> getDataCommander() const;
    QSharedPointer<blogcommander::KxBlogCommander> getBlogCommander() const;

private:
    log4cxx::LoggerPtr m_logger;
    QSharedPointer<quote::QuoteCommander> m_quoteCommander;
    QSharedPointer<data::KxData> m_data;
    QSharedPointer<blogcommander::KxBlogCommander> m_blogCommander;
    QMutex m_startLock;
};

} // namespace control
} // namespace client2
