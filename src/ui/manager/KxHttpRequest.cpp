/*
 * Answers start for one URL from the stored body while that is fresh, and otherwise through a GET
 * whose answer comes back through the client's signals. An expiry header is parked until its body
 * arrives, and body and date are then stored together under the lock. Start and the slots decide
 * and store with the lock held but emit after releasing it, so a directly connected receiver can
 * call start again without blocking on m_lock.
 */
#include "ui/manager/KxHttpRequest.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include "net/KxHttpClient.h"

namespace ui {
namespace manager {

namespace {

// Two digits at text[at], or -1.
int twoDigits(const QByteArray &text, int at)
{
    // The cast to uchar keeps bytes above 127 from reaching isdigit as negative values, which is
    // undefined.
    if (at + 1 >= text.size() || !std::isdigit(uchar(text[at])) || !std::isdigit(uchar(text[at + 1])))
        return -1;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

// The object has no parent because Qt refuses to move a child to another thread; with a null
// thread it stays where it was created.
KxHttpRequest::KxHttpRequest(QUrl url, QThread *thread)
    : QObject(nullptr)
    , m_client(new client2::net::KxHttpClient(thread))
    , m_url(std::move(url))
    , m_inFlight(false)
    , m_inFlightLimitMs(kDefaultInFlightLimitMs)
{
    using client2::net::KxHttpClient;
    // Direct: the answer is taken in the client's thread, the request's own.
    connect(m_client, &KxHttpClient::sigGetExpireTime, this, &KxHttpRequest::slotGetExpireTime,
            Qt::DirectConnection);
    connect(m_client, &KxHttpClient::sigResponse, this, &KxHttpRequest::slotResponse, Qt::DirectConnection);
    connect(
        m_client, &KxHttpClient::sigError, this,
        [this](QNetworkReply::NetworkError error) { slotError(int(error)); }, Qt::DirectConnection);
    if (thread)
        moveToThread(thread);
}

// The client is disconnected before it is deleted, so nothing it emits while going down reaches a
// half-destroyed request.
KxHttpRequest::~KxHttpRequest()
{
    // Deleted in its own thread, which is the client's.
    QObject::disconnect(m_client, nullptr, this, nullptr);
    delete m_client;
}

// Counts for a GET already under way too: start compares the elapsed time with the limit of that
// moment.
void KxHttpRequest::setInFlightLimitMs(int ms)
{
    QMutexLocker locker(&m_lock);
    m_inFlightLimitMs = ms;
}

void KxHttpRequest::start()
{
    // A copy taken under the lock, so that the emit below needs neither the lock nor m_body.
    QByteArray fresh;
    bool get = false;
    {
        QMutexLocker locker(&m_lock);
        if (!m_body.isEmpty() && isFresh(m_expires, QDateTime::currentDateTimeUtc())) {
            // With the limit at 60000, a start 59 s after the GET does nothing and one at 61 s
            // sends a second GET and restarts the clock.
            fresh = m_body;
        } else if (!m_inFlight || m_sinceGet.hasExpired(m_inFlightLimitMs)) {
            m_inFlight = true;
            m_sinceGet.start();
            get = true;
        }
    }
    if (!fresh.isEmpty())
        emit sigResponse(m_url, fresh);
    else if (get)
        m_client->getURL(QNetworkRequest(m_url));
}

void KxHttpRequest::slotGetExpireTime(QByteArray header)
{
    QMutexLocker locker(&m_lock);
    m_answerExpires = parseHttpDate(header);
}

void KxHttpRequest::slotResponse(QByteArray body)
{
    {
        QMutexLocker locker(&m_lock);
        m_inFlight = false;
        // An empty body is stored too, but start never serves it: the next start fetches again
        // whatever the expiry says.
        m_body = body;
        // An answer without a readable date leaves the earlier one in force.
        if (m_answerExpires.isValid())
            m_expires = m_answerExpires;
        // Cleared so that a later answer without the header cannot take over this date.
        m_answerExpires = QDateTime();
    }
    emit sigResponse(m_url, body);
}

void KxHttpRequest::slotError(int error)
{
    {
        // The body and expiry of the last good answer stay; the next start
        // asks again at once.
        QMutexLocker locker(&m_lock);
        m_inFlight = false;
        m_answerExpires = QDateTime();
    }
    emit sigFailed(m_url, error);
}

QDateTime KxHttpRequest::parseHttpDate(const QByteArray &text)
{
    // IMF-fixdate, the form every HTTP/1.1 server sends: always GMT.
    static const char *const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The sample date splits into six parts; a doubled space would add an empty seventh and the
    // text is refused.
    const QList<QByteArray> parts = text.trimmed().split(' ');
    if (parts.size() != 6 || parts[0].size() != 4 || !parts[0].endsWith(',') || parts[5] != "GMT")
        return QDateTime();
    // Only the name is checked, not whether that weekday falls on the date.
    if (std::find_if(std::begin(weekdays), std::end(weekdays),
                     [&](const char *name) { return parts[0].startsWith(name); })
        == std::end(weekdays))
        return QDateTime();
    const QByteArray &dayText = parts[1];
    const QByteArray &yearText = parts[3];
    const QByteArray &clock = parts[4];
    if (dayText.size() != 2 || yearText.size() != 4 || clock.size() != 8 || clock[2] != ':'
        || clock[5] != ':')
        return QDateTime();
    // The fields are read two digits at a time: 1994 comes as 19 and 94, and 19 * 100 + 94 joins
    // them again.
    const int day = twoDigits(dayText, 0);
    const int century = twoDigits(yearText, 0);
    const int yearInCentury = twoDigits(yearText, 2);
    const int hour = twoDigits(clock, 0);
    const int minute = twoDigits(clock, 3);
    const int second = twoDigits(clock, 6);
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (parts[2] == months[i])
            month = i + 1;
    }
    if (day < 0 || century < 0 || yearInCentury < 0 || hour < 0 || minute < 0 || second < 0 || month == 0)
        return QDateTime();
    const QDate date(century * 100 + yearInCentury, month, day);
    const QTime time(hour, minute, second);
    // Catches digits that name no real moment, such as 31 Feb or second 60.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

bool KxHttpRequest::isFresh(const QDateTime &expires, const QDateTime &nowUtc)
{
    return expires.isValid() && nowUtc < expires;
}

} // namespace manager
} // namespace ui
