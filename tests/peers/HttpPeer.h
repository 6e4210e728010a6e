#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QThread>
#include <QUrl>

namespace kxpeer {

// A loopback HTTP/1.1 server in a thread of its own. Each path answers as the
// test scripted it (status, headers, body, a delay); unknown paths get 404.
// Every request is recorded. Connections close after each answer.
class HttpPeer
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Answer
    {
        int status = 200;
        QByteArray reason = "OK";
        Headers headers;
        QByteArray body;
        int delayMs = 0;
        // Held until the test releases the path: an order of answers that
        // no machine's speed can change.
        bool held = false;
    };

    // An XML document of the service host, with an Expires header when one
    // is given.
    static Answer xmlAnswer(const QByteArray &body, const QByteArray &expires = QByteArray());
    // A UTF-8 HTML page around the body given.
    static Answer pageAnswer(const QByteArray &body);

    struct Request
    {
        QByteArray method;
        QByteArray path; // with the query
        Headers headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    HttpPeer();
    ~HttpPeer();
    HttpPeer(const HttpPeer &) = delete;
    HttpPeer &operator=(const HttpPeer &) = delete;

    bool start();
    quint16 port() const { return m_port; }
    QUrl url(const QByteArray &path) const;

    void setAnswer(const QByteArray &path, const Answer &answer);
    // A redirect with the given status and Location header.
    void setRedirect(const QByteArray &path, const QByteArray &location, int status = 302);

    std::vector<Request> requests() const;

    // Sends the held answers of the path, and answers it at once from now on.
    void release(const QByteArray &path);

    // Answers that name a path take precedence; the state is shared with the
    // peer's thread.
    struct State
    {
        mutable std::mutex mutex;
        std::map<QByteArray, Answer> answers;
        std::vector<Request> requests;
    };

private:
    class Worker;
    QThread m_thread;
    Worker *m_worker = nullptr;
    std::shared_ptr<State> m_state;
    quint16 m_port = 0;
};

} // namespace kxpeer
