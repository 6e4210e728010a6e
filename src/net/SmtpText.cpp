/*
 * Turns raw server bytes into replies, and mail parts into the bytes to send. parseSmtpReply works
 * on a growing receive buffer and keeps no state between calls. For sending, mailMessage joins
 * header texts and body with plain LF line ends, and smtpDataBytes then makes the wire form, so
 * its changes cover headers and body alike.
 */
#include "net/SmtpText.h"

#include <QStringList>
#include <QVector>

#include "kxlib/GbkCodec.h"

namespace client2 {
namespace net {

namespace {

// Base64 of 45 bytes fills 60 characters; with "=?UTF-8?B?" and "?=" an
// encoded word stays within the 75 characters allowed.
constexpr int kWordBytes = 45;

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// Splits between code points, so no UTF-8 sequence is cut in two. Twenty characters of 3 bytes
// each give one word of 45 bytes and a second one of 15.
QString encodedWords(const QString &text)
{
    QStringList words;
    QByteArray chunk;
    const QVector<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints) {
        const QByteArray bytes = QString::fromUcs4(&codePoint, 1).toUtf8();
        if (!chunk.isEmpty() && chunk.size() + bytes.size() > kWordBytes) {
            words << QStringLiteral("=?UTF-8?B?%1?=").arg(QString::fromLatin1(chunk.toBase64()));
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty() || words.isEmpty())
        words << QStringLiteral("=?UTF-8?B?%1?=").arg(QString::fromLatin1(chunk.toBase64()));
    return words.join(QStringLiteral("\n "));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// For "250-a\r\n250 b\r\n" the first line adds "a" and the loop goes on; the second adds "b" and
// ends it with code 250 and length 14.
SmtpReply parseSmtpReply(const QByteArray &buffer)
{
    SmtpReply reply;
    int start = 0;
    while (true) {
        const int end = buffer.indexOf('\n', start);
        // The lines read so far are dropped, so the caller must keep the buffer and pass it again
        // from the same start.
        if (end < 0)
            return SmtpReply(); // the final line has not arrived yet
        QByteArray line = buffer.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = end + 1;
        reply.length = start;
        if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2])
            || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
            // No reply line: the dialogue is out of step, so the reply ends here.
            reply.complete = true;
            reply.code = 0;
            return reply;
        }
        // For a line of just three digits mid(4) is empty, so lines still gets one entry per reply
        // line.
        reply.lines << line.mid(4);
        if (line.size() == 3 || line[3] == ' ') {
            reply.complete = true;
            reply.code = line.left(3).toInt();
            return reply;
        }
    }
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool isSafeMailAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    for (const QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

QString encodeSubject(const QString &subject)
{
    // A line break is not printable ASCII either, so a subject holding one is encoded and cannot
    // start a new header.
    return isPrintableAscii(subject) ? subject : encodedWords(subject);
}

QString encodeDisplayName(const QString &name)
{
    const bool plain = isPrintableAscii(name) && !name.contains(QLatin1Char('<'))
        && !name.contains(QLatin1Char('>')) && !name.contains(QLatin1Char('"'));
    return plain ? name : encodedWords(name);
}

QString mailMessage(const QString &senderName, const QString &userName, const QString &to,
                    const QString &subject, const QString &body)
{
    QString message;
    message += QStringLiteral("Accept-Language: zh-CH\n");
    message += QStringLiteral("Accept-Charset: ISO-8859-1,gbk\n");
    message += QStringLiteral("Content-Type: text/html; charset=gbk\n");
    message += QStringLiteral("To: <%1>\n").arg(to);
    // The two-argument arg replaces both places in one pass, so a "%2" inside the sender name
    // stays as it is.
    message += QStringLiteral("From: %1<%2>\n").arg(encodeDisplayName(senderName), userName);
    message += QStringLiteral("Subject: ") + encodeSubject(subject) + QStringLiteral("\n");
    // The empty line ends the header; without it the body's first line
    // would be read as a header.
    message += QStringLiteral("\n");
    message += body;
    return message;
}

QByteArray smtpDataBytes(const QString &message)
{
    QString text = message;
    // CRLF must go first: replacing lone CR before it would turn each CRLF into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // A line that begins with "." would otherwise be read as the end of
        // the data or lose its dot.
        if (line.startsWith(QLatin1Char('.')))
            line.prepend(QLatin1Char('.'));
    }
    // Dots are doubled before the terminator is added, which must keep its single one. The second
    // byte of a GBK character is 0x40 or above, so encoding adds no new dot or line end.
    QByteArray data = utils::toGbk(lines.join(QStringLiteral("\r\n")));
    data += "\r\n\r\n.\r\n";
    return data;
}

} // namespace net
} // namespace client2
