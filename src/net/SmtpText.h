#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace client2 {
namespace net {

// The texts of the SMTP dialogue: reading replies, checking what goes into
// commands and headers, and building the mail's data. Pure functions.

// Longest reply the client waits for; a server that goes on beyond it is
// out of step.
constexpr int kMaxSmtpReplyBytes = 64 * 1024;

struct SmtpReply
{
    // A final line ("250 ..." or "250" alone) has arrived, or a line that is
    // no reply line at all.
    bool complete = false;
    // The three-digit code at the start of the final line; 0 when a line did
    // not start with three digits.
    int code = 0;
    // The text behind the code of each line.
    QList<QByteArray> lines;
    // Bytes of the buffer the reply takes, its last line end included.
    int length = 0;
};

// Reads the first reply at the start of the buffer. Lines end with LF (an
// optional CR before it is dropped); a reply is complete only with its final
// line, never with what has arrived so far.
SmtpReply parseSmtpReply(const QByteArray &buffer);

bool hasLineBreak(const QString &text);
// A non-empty address with no line break, angle bracket or other control
// character: it cannot leave its "<...>" or its command line.
bool isSafeMailAddress(const QString &address);

// Header texts: plain when they are printable ASCII, otherwise encoded words
// ("=?UTF-8?B?...?=", each at most 75 characters) separated by a folding
// line break ("\n "). A display name is encoded as well when it holds a
// character that would end it ('<', '>' or '"').
QString encodeSubject(const QString &subject);
QString encodeDisplayName(const QString &name);

// The mail as written behind DATA, with "\n" line ends: the header lines, an
// empty line, then the body. The callers have checked the parts.
QString mailMessage(const QString &senderName, const QString &userName, const QString &to,
                    const QString &subject, const QString &body);

// The bytes sent behind DATA: every line end made CRLF (CRLF, lone CR and
// lone LF alike), every line that begins with "." given another ".", the text
// in GBK, then an empty line and the terminating ".".
QByteArray smtpDataBytes(const QString &message);

} // namespace net
} // namespace client2
