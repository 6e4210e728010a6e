/*
 * Checks which origins a web allow-list takes from text and which URLs it then lets through.
 * Single entries run through a table, a list of several is matched against full URLs, and the last
 * test builds the list from a settings object together with hosts given in code. Kept entries come
 * back in a normal form of scheme, host and port, so the expected texts spell out a port even
 * where the entry left it to the scheme.
 */
#include "canvas/popview/WebAllowList.h"

#include <gtest/gtest.h>

#include <QUrl>

#include "support/CapturingAppender.h"
#include "support/TempDir.h"
#include "ui/manager/KxConfigGlobal.h"
#include "KxTestPaths.h"

namespace {

using canvas::popview::WebAllowList;

struct EntryCase
{
    const char *entry;
    const char *origin; // empty: refused
};

// Also the seeds of fuzz/corpus/WebMessageFuzzer (fuzz/make_seeds.py).
const EntryCase kEntryCases[] = {
    {"https://www.example.com", "https://www.example.com:443"},
    {"HTTPS://WWW.Example.COM:8443/some/path?q=1", "https://www.example.com:8443"},
    {"service.example.com", "https://service.example.com:443"},
    {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
    {"http://localhost", "http://localhost:80"},
    {"http://127.9.9.9:1", "http://127.9.9.9:1"},
    {"http://[::1]:9000", "http://::1:9000"},
    // Blanks of any kind around an entry are not part of it (here U+0085).
    {"service.example.com\xC2\x85", "https://service.example.com:443"},
    // Plain http to another machine, and anything that is no web origin.
    {"http://www.example.com", ""},
    {"http://192.168.1.10:8080", ""},
    {"file:///etc/passwd", ""},
    {"ftp://127.0.0.1", ""},
    {"javascript:alert(1)", ""},
    {"https://", ""},
    {"https://exa mple.com", ""},
    {"https://host:99999", ""},
};

TEST(WebAllowListTest, KeepsHttpsOriginsAndLoopbackHttpOnly)
{
    for (const EntryCase &c : kEntryCases) {
        SCOPED_TRACE(c.entry);
        // A new list and log capture for each row, so neither an earlier entry nor an earlier log
        // line can count towards this one.
        WebAllowList list;
        kxtest::LogCapture log;
        const bool kept = list.addOrigin(QString::fromUtf8(c.entry));
        EXPECT_EQ(kept, *c.origin != '\0');
        EXPECT_EQ(list.origins(), kept ? QStringList {QString::fromUtf8(c.origin)} : QStringList());
        // A refused entry is logged exactly once, a kept one not at all.
        EXPECT_EQ(log.matching("Web allow-list").size(), kept ? 0u : 1u);
    }
}

TEST(WebAllowListTest, AllowsExactlyTheSchemeHostAndPortListed)
{
    WebAllowList list;
    // Four entries, parted by a comma, a blank and a tab, with blanks at both ends. The return
    // value counts the kept ones: plain http to evil.example is refused, which leaves 3.
    EXPECT_EQ(
        list.addOrigins(QStringLiteral(" https://a.example.com, http://127.0.0.1:8080\thttp://evil.example "
                                       "https://b.example.com:8443 ")),
        3);
    struct
    {
        const char *url;
        bool allowed;
    } const cases[] = {
        {"https://a.example.com/account?x=1", true},
        {"https://A.EXAMPLE.COM:443/", true},
        {"http://a.example.com/", false},
        {"https://a.example.com:444/", false},
        {"https://sub.a.example.com/", false},
        {"https://a.example.com.evil.example/", false},
        {"https://b.example.com:8443/p", true},
        {"https://b.example.com/p", false},
        {"http://127.0.0.1:8080/page.html", true},
        {"http://127.0.0.1:8081/page.html", false},
        {"http://localhost:8080/page.html", false},
        {"http://evil.example/", false},
        {"file:///etc/passwd", false},
        {"about:blank", false},
        {"", false},
    };
    // Path, query and letter case do not matter, but the port does: the entry for b.example.com
    // has 8443, so the same host without a port, meaning 443, is not allowed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(list.allows(QUrl(QString::fromUtf8(c.url))), c.allowed);
    }
}

class WebAllowListSettingsTest : public kxtest::TempDirTest
{
};

TEST_F(WebAllowListSettingsTest, ReadsClientIniAndAlwaysAllowsTheServiceHosts)
{
    // The file has to exist before load() below reads the directory.
    ASSERT_TRUE(kxtest::writeFile(filePath("config/client.ini"),
                                  "[web]\nallowedOrigins=https://pages.example.com http://127.0.0.1:7000\n"));
    ui::manager::KxConfigGlobal settings(QString::fromStdString(dirWithSlash()));
    ASSERT_TRUE(settings.load());
    // The hosts given here come first and the file's entries after them. The empty string adds
    // nothing, and blog.example.com, having no scheme, becomes https on port 443.
    const WebAllowList list = WebAllowList::fromSettings(
        &settings,
        {QStringLiteral("https://www.example.com"), QString(), QStringLiteral("blog.example.com")});
    EXPECT_EQ(list.origins(),
              (QStringList {"https://www.example.com:443", "https://blog.example.com:443",
                            "https://pages.example.com:443", "http://127.0.0.1:7000"}));

    // The shipped file lists nothing: only the service hosts are allowed.
    ui::manager::KxConfigGlobal shipped(QStringLiteral(KX_RUNTIME_DIR "/"));
    ASSERT_TRUE(shipped.load());
    EXPECT_EQ(WebAllowList::fromSettings(&shipped, {QStringLiteral("https://www.example.com")}).origins(),
              QStringList {"https://www.example.com:443"});
    EXPECT_TRUE(WebAllowList::fromSettings(nullptr, {}).isEmpty());
}

} // namespace
