/*
 * Drives KxSmtpClient against a scripted SmtpPeer on the loopback address and judges it by what
 * the peer heard, what the log holds and which results came back. A test starts a peer from a
 * script, builds clients on a separate thread with makeClient() and sends mail through send(),
 * which waits for the matching sigSendResult. The peer must be started before a client is made,
 * because the client takes its port from it. Results are collected in one vector in the order they
 * arrive. The cases cover the logon, STARTTLS, reply parsing, refused input, text encoding and
 * recovery after a failed or silent step.
 */
#include "net/KxSmtpClient.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include <QFile>
#include <QSslSocket>

#include "NetTestSupport.h"
#include "peers/SmtpPeer.h"
#include "support/CapturingAppender.h"
#include "KxTestPaths.h"

using client2::net::KxSmtpClient;
using kxpeer::SmtpPeer;
using kxtest::waitUntil;

namespace {

// Self-signed certificates for 127.0.0.1 and localhost, made once with
//   openssl req -x509 -newkey rsa:2048 -nodes -days 36500 -subj "/CN=localhost/O=..."
//     -addext "subjectAltName=IP:127.0.0.1,DNS:localhost"
// The stranger is one the client is never told to trust.
QByteArray dataFile(const char *name)
{
    // The macro is a string literal joined to the slash at compile time. A file that can't be
    // opened gives an empty array rather than an error, so a wrong data directory shows up later,
    // as a failed TLS case.
    QFile file(QStringLiteral(KX_TEST_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user name serves as login, EHLO argument and sender address alike. The expected dialogues
// spell out both constants and their base64 forms as literals, so a change here must be carried
// over there.
const char *kUser = "sender@kovex.test";
const char *kPassword = "secret";
// Each wait of the client: one no step of a sound server misses, however
// slow the machine (the silent server's test sets its own).
constexpr int kTimeoutMs = kxtest::kEventTimeoutMs;

// One emission of sigSendResult, kept as it arrived.
struct Result
{
    int clientId;
    int mailId;
    bool ok;
};

class SmtpClientTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The vector holds raw pointers, so the clients would leak if they were not destroyed
        // here. At this point the peer, the thread and the result vector they may still touch all
        // exist.
        for (KxSmtpClient *client : m_clients)
            EXPECT_TRUE(kxtest::destroyLater(client));
    }

    // Replaces the peer of an earlier round, so counts and transcripts start again from nothing in
    // each turn of a loop. A reference returned earlier dangles after the next call.
    SmtpPeer &startPeer(const SmtpPeer::Script &script)
    {
        m_peer = std::make_unique<SmtpPeer>(script);
        EXPECT_TRUE(m_peer->start());
        return *m_peer;
    }

    // The default pair is the certificate that trusting() accepts; other file names give a server
    // the client has no reason to believe.
    static SmtpPeer::Script tlsScript(const char *certificate = "smtp-loopback-cert.pem",
                                      const char *key = "smtp-loopback-key.pem")
    {
        SmtpPeer::Script script;
        script.offerStartTls = true;
        script.certificatePem = dataFile(certificate);
        script.keyPem = dataFile(key);
        return script;
    }

    static KxSmtpClient::Settings trusting()
    {
        KxSmtpClient::Settings settings;
        settings.timeoutMs = kTimeoutMs;
        // A self-signed certificate is its own issuer, so listing it as an authority is enough for
        // the peer's certificate to verify.
        settings.caCertificates = QSslCertificate::fromData(dataFile("smtp-loopback-cert.pem"));
        return settings;
    }

    // Needs a running peer. The tests ask isLoggedOn() straight after this returns, without
    // waiting, so they count on the logon being decided by then.
    KxSmtpClient *makeClient(const KxSmtpClient::Settings &settings = trusting(),
                             QString senderName = "Kovex", QString userName = kUser,
                             QString password = kPassword, QString host = "127.0.0.1")
    {
        // Ids start at 3 and grow with the number of clients: the first gets 0 + 3 = 3, the second
        // 1 + 3 = 4.
        auto *client = new KxSmtpClient(int(m_clients.size()) + 3, host, m_peer->port(), senderName, userName,
                                        password, settings, m_thread.get());
        // With m_context as receiver the lambda runs in the test's thread even when the signal is
        // emitted in another, so m_results needs no lock. A queued result arrives only while the
        // test processes events.
        QObject::connect(client, &KxSmtpClient::sigSendResult, &m_context,
                         [this](int clientId, int mailId, bool ok) {
                             m_results.push_back({clientId, mailId, ok});
                         });
        m_clients.push_back(client);
        return client;
    }

    // Sends and waits for the result.
    bool send(KxSmtpClient *client, int mailId, const QString &to, const QString &subject,
              const QString &body)
    {
        // The count is taken before sending, so an older result can't be mistaken for this one:
        // with one result stored, the wait ends at two.
        const std::size_t before = m_results.size();
        client->sendMail(mailId, to, subject, body);
        EXPECT_TRUE(waitUntil([&] { return m_results.size() > before; }));
        // After a time-out, back() would be an earlier mail's result, or undefined on an empty
        // vector. The failed EXPECT above has already marked the test, so this false can't pass
        // for an expected refusal.
        if (m_results.size() <= before)
            return false;
        EXPECT_EQ(m_results.back().mailId, mailId);
        return m_results.back().ok;
    }

    // Counts by prefix, so "AUTH" also finds "AUTH LOGIN". It sees the current peer's commands
    // only.
    int countCommands(const QByteArray &prefix) const
    {
        int n = 0;
        for (const QByteArray &line : m_peer->commands())
            n += line.startsWith(prefix);
        return n;
    }

    // Declared first and so destroyed last, after everything that could still depend on the
    // thread.
    kxtest::RunningThread m_thread {"smtp"};
    std::unique_ptr<SmtpPeer> m_peer;
    QObject m_context;
    std::vector<KxSmtpClient *> m_clients;
    std::vector<Result> m_results;
};

TEST_F(SmtpClientTest, APlainServerGetsTheWholeDialogueAndTheMail)
{
    kxtest::LogCapture capture;
    startPeer(SmtpPeer::Script());
    KxSmtpClient *client = makeClient();
    ASSERT_TRUE(client->isLoggedOn());
    EXPECT_FALSE(client->isEncrypted());

    // The body mixes bare line feeds with lines that begin with a dot. Such lines need an extra
    // dot on the wire, or the lone "." would end the mail after its first line.
    EXPECT_TRUE(send(client, 7, "friend@kovex.test", "Weekly report", "<p>first</p>\n.\n..\n.x\nlast"));
    EXPECT_EQ(m_results.back().clientId, 3);

    // The two lines after AUTH LOGIN are the user name and password in base64. The closing "." is
    // the end-of-data mark, which the peer lists as a command, while the body lines are not
    // listed.
    EXPECT_EQ(m_peer->commands(),
              (std::vector<QByteArray> {
                  "EHLO sender@kovex.test",
                  "AUTH LOGIN",
                  "c2KfWPNtBVdaqeM3NkDkk7L=",
                  "c2VjcmV0",
                  "MAIL FROM:<sender@kovex.test>",
                  "RCPT TO:<friend@kovex.test>",
                  "DATA",
                  ".",
              }));
    ASSERT_EQ(m_peer->messages().size(), 1u);
    // The peer keeps the text as it was sent, extra dots included: "." became "..", ".." became
    // "..." and ".x" became "..x". Each line feed became CRLF.
    EXPECT_EQ(m_peer->messages()[0],
              QByteArray("Accept-Language: zh-CH\r\n"
                         "Accept-Charset: ISO-8859-1,gbk\r\n"
                         "Content-Type: text/html; charset=gbk\r\n"
                         "To: <friend@kovex.test>\r\n"
                         "From: Kovex<sender@kovex.test>\r\n"
                         "Subject: Weekly report\r\n"
                         "\r\n"
                         "<p>first</p>\r\n"
                         "..\r\n"
                         "...\r\n"
                         "..x\r\n"
                         "last\r\n"
                         "\r\n"));

    // The plain login is told in the log, the credentials never.
    EXPECT_TRUE(capture.contains("offers no STARTTLS"));
    // Looks for the credentials both in clear and in base64. The user name is also part of the
    // EHLO and MAIL FROM lines, so logging the dialogue word for word would fail here too.
    for (const auto &event : capture.events()) {
        SCOPED_TRACE(event.message);
        for (const char *secret : {kPassword, "c2VjcmV0", "c2KfWPNtBVdaqeM3NkDkk7L=", kUser})
            EXPECT_EQ(event.message.find(secret), std::string::npos);
    }
}

TEST_F(SmtpClientTest, StartTlsProtectsTheLoginWhenOffered)
{
    // Qt finds its TLS library at run time; without one the case stops here with a clear cause
    // instead of a puzzling failed logon.
    ASSERT_TRUE(QSslSocket::supportsSsl());
    kxtest::LogCapture capture;
    startPeer(tlsScript());
    KxSmtpClient *client = makeClient();
    ASSERT_TRUE(client->isLoggedOn());
    EXPECT_TRUE(client->isEncrypted());
    EXPECT_TRUE(send(client, 1, "friend@kovex.test", "Hi", "body"));
    EXPECT_FALSE(capture.contains("offers no STARTTLS"));

    // Everything from the second EHLO on went encrypted, the credentials too.
    bool tlsSeen = false;
    // STARTTLS itself still travels in clear and flips the flag. Client lines before it, such as
    // the first EHLO, must be plain, and those after it encrypted.
    for (const SmtpPeer::Line &line : m_peer->transcript()) {
        SCOPED_TRACE(line.text.toStdString());
        if (line.fromClient && line.text == "STARTTLS") {
            EXPECT_FALSE(line.encrypted);
            tlsSeen = true;
            continue;
        }
        if (line.fromClient) {
            EXPECT_EQ(line.encrypted, tlsSeen);
        }
    }
    // Without this the loop would also pass on a transcript that has no STARTTLS at all.
    EXPECT_TRUE(tlsSeen);
    // What a server announced in clear no longer counts once TLS is up, so the client has to greet
    // it again.
    EXPECT_EQ(countCommands("EHLO "), 2);
    EXPECT_EQ(m_peer->messages().size(), 1u);
}

TEST_F(SmtpClientTest, AnUnverifiedCertificateEndsTheLogonBeforeTheCredentials)
{
    ASSERT_TRUE(QSslSocket::supportsSsl());
    struct Case
    {
        const char *name;
        const char *certificate;
        const char *key;
        bool trustLoopback;
    };
    // The first server shows a certificate other than the trusted one; the second shows the usual
    // one to a client whose list of authorities is empty.
    const Case cases[] = {
        {"a stranger's certificate", "smtp-stranger-cert.pem", "smtp-stranger-key.pem", true},
        {"no trusted test authority", "smtp-loopback-cert.pem", "smtp-loopback-key.pem", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startPeer(tlsScript(c.certificate, c.key));
        KxSmtpClient::Settings settings = trusting();
        if (!c.trustLoopback)
            settings.caCertificates.clear();
        KxSmtpClient *client = makeClient(settings);
        EXPECT_FALSE(client->isLoggedOn());
        // Shows that the client really reached the TLS step. Otherwise the missing AUTH could
        // simply mean that it never connected.
        EXPECT_EQ(countCommands("STARTTLS"), 1);
        EXPECT_EQ(countCommands("AUTH"), 0);
        // Searches the raw bytes for the encoded password, so it would be found even outside a
        // line that counts as a command.
        EXPECT_EQ(m_peer->received().indexOf("c2VjcmV0"), -1);
        EXPECT_FALSE(send(client, 2, "friend@kovex.test", "Hi", "body"));
    }
}

TEST_F(SmtpClientTest, LogonNeedsTheRightCodesInCompleteReplies)
{
    struct Case
    {
        const char *name;
        SmtpPeer::Script script;
        QString password;
        // Also the expected outcome of the mail sent afterwards.
        bool loggedOn;
    };
    std::vector<Case> cases;
    cases.push_back({"a sound server", SmtpPeer::Script(), kPassword, true});
    {
        SmtpPeer::Script script;
        script.greeting = "554 5.3.2 no service";
        cases.push_back({"a refusing greeting", script, kPassword, false});
    }
    {
        SmtpPeer::Script script;
        // A hyphen after the code means that more lines follow. A client that took the first line
        // for the whole reply would read the second as the answer to its EHLO.
        script.greeting = "220-kovex.test\n220 ready";
        cases.push_back({"a greeting of two lines", script, kPassword, true});
    }
    {
        SmtpPeer::Script script;
        // The text contains 235, the code of a successful login. Only a client that reads the code
        // at the start of the line, not anywhere in it, sees the refusal.
        script.authFailure = "535 5.7.8 credentials rejected, expected 235";
        cases.push_back({"a refused login naming the success code", script, "wrong", false});
    }
    {
        SmtpPeer::Script script;
        script.extended = false;
        cases.push_back({"a server without EHLO", script, kPassword, true});
    }
    {
        SmtpPeer::Script script;
        // The client has to gather the pieces until a reply is complete before it judges the code.
        script.splitPauseMs = 40;
        cases.push_back({"replies that arrive in pieces", script, kPassword, true});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startPeer(c.script);
        KxSmtpClient *client = makeClient(trusting(), "Kovex", kUser, c.password);
        EXPECT_EQ(client->isLoggedOn(), c.loggedOn);
        EXPECT_EQ(send(client, 5, "friend@kovex.test", "Hi", "body"), c.loggedOn);
        // A client that is not logged on fails its mails without a word to the server.
        EXPECT_EQ(countCommands("MAIL FROM"), c.loggedOn ? 1 : 0);
    }
}

TEST_F(SmtpClientTest, AServerWithoutEhloIsGreetedWithHelo)
{
    SmtpPeer::Script script;
    script.extended = false;
    startPeer(script);
    KxSmtpClient *client = makeClient();
    ASSERT_TRUE(client->isLoggedOn());
    const std::vector<QByteArray> commands = m_peer->commands();
    // Guards the three index accesses below.
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], QByteArray("EHLO sender@kovex.test"));
    EXPECT_EQ(commands[1], QByteArray("HELO sender@kovex.test"));
    EXPECT_EQ(commands[2], QByteArray("AUTH LOGIN"));
}

TEST_F(SmtpClientTest, AFailedTransactionIsResetSoTheNextMailGoesThrough)
{
    SmtpPeer::Script script;
    script.rcptReplies["nobody@kovex.test"] = "550 5.1.1 no such user";
    // 251 accepts the recipient just as 250 does, so this mail must go through.
    script.rcptReplies["moved@kovex.test"] = "251 2.1.5 user not local; will forward";
    startPeer(script);
    KxSmtpClient *client = makeClient();
    ASSERT_TRUE(client->isLoggedOn());

    EXPECT_FALSE(send(client, 1, "nobody@kovex.test", "Hi", "body"));
    EXPECT_TRUE(send(client, 2, "moved@kovex.test", "Hi", "body"));
    // One reset for the refused recipient and none for the mail that succeeded.
    EXPECT_EQ(countCommands("RSET"), 1);
    ASSERT_EQ(m_peer->messages().size(), 1u);
    EXPECT_TRUE(m_peer->messages()[0].contains("To: <moved@kovex.test>"));
}

TEST_F(SmtpClientTest, LineBreaksAndBracketsCannotInjectCommands)
{
    kxtest::LogCapture capture;
    startPeer(SmtpPeer::Script());
    KxSmtpClient *client = makeClient();
    ASSERT_TRUE(client->isLoggedOn());
    struct Case
    {
        const char *name;
        QString to;
        QString subject;
    };
    const Case cases[] = {
        {"recipient with a command", "a@b.c>\r\nRCPT TO:<evil@x.y", "Hi"},
        {"recipient with a bare LF", "a@b.c\nRSET", "Hi"},
        {"recipient in brackets", "<a@b.c>", "Hi"},
        {"empty recipient", "", "Hi"},
        {"subject with a header", "friend@kovex.test", "Hi\r\nBcc: evil@x.y"},
        {"subject with a bare CR", "friend@kovex.test", "Hi\rBcc: evil@x.y"},
    };
    // The cases get the ids 11 to 16, so the id check in send() ties each refusal to its own mail.
    int mailId = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(send(client, ++mailId, c.to, c.subject, "body"));
    }
    // The refusals must come before the transaction opens, not halfway through it.
    EXPECT_EQ(countCommands("MAIL FROM"), 0);
    EXPECT_EQ(m_peer->received().indexOf("evil"), -1);
    EXPECT_TRUE(capture.contains("recipient refused"));
    EXPECT_TRUE(capture.contains("subject refused"));
    // The connection is still sound.
    EXPECT_TRUE(send(client, 99, "friend@kovex.test", "Hi", "body"));

    // A sender name with a line break is refused at sending, a user name with
    // one before the client connects at all.
    KxSmtpClient *named = makeClient(trusting(), "Kovex\r\nBcc: evil@x.y");
    // The sender name appears only in the From header, so the logon isn't affected by it.
    ASSERT_TRUE(named->isLoggedOn());
    EXPECT_FALSE(send(named, 100, "friend@kovex.test", "Hi", "body"));
    // Taken after the client above has connected, so the comparison below isolates the one with
    // the bad user name.
    const int connections = m_peer->connectionCount();
    KxSmtpClient *user = makeClient(trusting(), "Kovex", "sender@kovex.test\r\nRSET");
    EXPECT_FALSE(user->isLoggedOn());
    EXPECT_EQ(m_peer->connectionCount(), connections);
    EXPECT_EQ(m_peer->received().indexOf("evil"), -1);
}

TEST_F(SmtpClientTest, NonAsciiNamesAndSubjectsAreEncodedAndTheBodyIsGbk)
{
    startPeer(SmtpPeer::Script());
    KxSmtpClient *client = makeClient(trusting(), QString::fromUtf8("行情中心"));
    ASSERT_TRUE(send(client, 1, "friend@kovex.test", QString::fromUtf8("你好"), QString::fromUtf8("中文")));
    ASSERT_EQ(m_peer->messages().size(), 1u);
    const QByteArray message = m_peer->messages()[0];
    EXPECT_TRUE(message.contains("From: =?UTF-8?B?6KGM5oOF5Lit5b+D?=<sender@kovex.test>\r\n"));
    // Subject is the last header, so one search covers the encoded subject, the blank line and the
    // start of the body. The four bytes are the two characters of the body in GBK, two bytes each.
    EXPECT_TRUE(message.contains("Subject: =?UTF-8?B?5L2g5aW9?=\r\n\r\n" + QByteArray::fromHex("d6d0cec4")));
}

TEST_F(SmtpClientTest, ASilentServerFailsTheStepAndDropsTheConnection)
{
    SmtpPeer::Script script;
    script.silentVerb = "DATA";
    // The client has one time-out for every wait, so a short one can also run
    // out at a sound step before the silent one on a loaded machine. A try
    // counts once the client got as far as the silent step (the peer heard
    // DATA, so every step before it was answered in time); until then each
    // try has four times the time-out of the one before, the last one no
    // sound step misses.
    const int longest = kTimeoutMs / 4;
    KxSmtpClient *client = nullptr;
    // The time-outs run 150, 600, 2400 and so on, cut off at the longest. A try at the longest
    // that still falls short ends the test at the ASSERT below, so the loop can't run forever.
    for (int timeoutMs = 150;; timeoutMs = std::min(timeoutMs * 4, longest)) {
        SCOPED_TRACE(timeoutMs);
        // A fresh peer for each try, so the counts checked after the loop belong to the last try
        // alone.
        startPeer(script);
        KxSmtpClient::Settings settings = trusting();
        settings.timeoutMs = timeoutMs;
        client = makeClient(settings);
        EXPECT_FALSE(send(client, 1, "friend@kovex.test", "Hi", "body"));
        if (countCommands("DATA") > 0)
            break;
        ASSERT_LT(timeoutMs, longest) << "the client never got as far as the silent step";
    }
    EXPECT_EQ(countCommands("DATA"), 1);
    // A late reply would be taken for the next step's, so the client gives
    // the connection up rather than fall out of step: no RSET into the
    // silence, the connection closed, and the next mail fails without a word.
    EXPECT_FALSE(client->isLoggedOn());
    EXPECT_EQ(countCommands("RSET"), 0);
    // The peer notices the close some time after the client has reported its failure, so this has
    // to be waited for.
    EXPECT_TRUE(waitUntil([&] { return m_peer->closedCount() == 1; }));
    EXPECT_FALSE(send(client, 2, "friend@kovex.test", "Hi", "body"));
    // The one MAIL FROM is the first mail's; the second added none and opened no new connection.
    EXPECT_EQ(countCommands("MAIL FROM"), 1);
    EXPECT_EQ(m_peer->connectionCount(), 1);
}

TEST_F(SmtpClientTest, AnEmptyHostMeansLocalhost)
{
    startPeer(SmtpPeer::Script());
    // The null host replaces the default 127.0.0.1. The connection count shows that the client
    // reached this very peer.
    KxSmtpClient *client = makeClient(trusting(), "Kovex", kUser, kPassword, QString());
    EXPECT_TRUE(client->isLoggedOn());
    EXPECT_EQ(m_peer->connectionCount(), 1);
}

} // namespace
