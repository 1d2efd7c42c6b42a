// The web game's files as lumora-server serves them: only from inside the web folder, with the right
// types, the compressed copy a client accepts, and revalidation by ETag.
#include "server/StaticFiles.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "server/EmbeddedServer.h"

namespace fs = std::filesystem;
using lm::server::StaticFiles;
using lm::server::StaticReply;

namespace {

// Names are compared exactly, case included, and the first match wins. An absent header reads as
// an empty string, so a case that expects no Content-Encoding can simply compare with "".
std::string Header(const StaticReply& reply, const std::string& name) {
    for (const auto& [n, v] : reply.headers)
        if (n == name) return v;
    return "";
}

// Each test gets a newly built tree: `site` is the folder handed to StaticFiles, and `base` above
// it holds what must not be served. The secret sits exactly one level up, so a single ".." that
// slipped through would reach it.
class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test binaries running at the same time out of each other's folders.
        // Tests in one process share the path, and clearing it first also drops what a crashed run
        // left behind.
        base = fs::temp_directory_path() / ("lumora-static-" + std::to_string(::getpid()));
        fs::remove_all(base);
        site = base / "site";
        fs::create_directories(site / "fonts");
        Write(site / "index.html", "<!doctype html>page");
        // The three copies carry different text, so the body alone shows which one was chosen.
        Write(site / "lumora.wasm", "wasm-plain");
        Write(site / "lumora.wasm.br", "wasm-br");
        Write(site / "lumora.wasm.gz", "wasm-gz");
        Write(site / "fonts" / "Face.ttf", "font");
        Write(site / ".hidden", "hidden");
        Write(base / "secret.txt", "the server's secret");
        // This target has no ".." in it, so a check on the text of the path would let it pass; it
        // is refused only if the link is followed before the decision.
        fs::create_symlink(base / "secret.txt", site / "escape.txt");
    }
    void TearDown() override { fs::remove_all(base); }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step. Writing to an existing file replaces its content.
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

    fs::path base, site;
};

TEST_F(StaticFilesTest, ServesOnlyFilesInsideTheFolder) {
    StaticFiles files(site.string());
    struct Case {
        const char* target;
        int status;
        const char* body;
    };
    // Malformed targets give 400, ones that leave the folder or name something hidden give 403,
    // and plain absences give 404. The encoded rows check that the decision follows decoding:
    // "/fonts/..%2f..%2fsecret.txt" becomes "/fonts/../../secret.txt", which climbs out of `site`.
    const Case cases[] = {
        {"/", 200, "<!doctype html>page"},
        {"/index.html?v=2#top", 200, "<!doctype html>page"},
        {"//fonts//Face.ttf", 200, "font"},
        {"/fonts/", 404, nullptr},  // no index in that folder
        {"/missing.js", 404, nullptr},
        {"/../secret.txt", 403, nullptr},
        {"/fonts/../../secret.txt", 403, nullptr},
        {"/%2e%2e/secret.txt", 403, nullptr},
        {"/%2E%2E%2Fsecret.txt", 403, nullptr},
        {"/fonts/..%2f..%2fsecret.txt", 403, nullptr},
        {"/..%5c..%5csecret.txt", 403, nullptr},
        {"/escape.txt", 403, nullptr},  // a link that leads out of the folder
        {"/.hidden", 403, nullptr},
        {"/index.html%00.png", 403, nullptr},
        {"/C:/secret.txt", 403, nullptr},
        {"/bad%zzescape", 400, nullptr},
        {"/truncated%2", 400, nullptr},
        {"secret.txt", 400, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const StaticReply reply = files.Serve(c.target, "", "");
        EXPECT_EQ(reply.status, c.status);
        // Refusals leave `body` null because their wording is not fixed. The check below still
        // covers them, and as many targets contain "secret" themselves, an error text that echoed
        // the target would fail it too.
        if (c.body) EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.body.find("secret"), std::string::npos);
    }
}

TEST_F(StaticFilesTest, NamesTheTypesBrowsersNeed) {
    EXPECT_EQ(StaticFiles::ContentType("index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(StaticFiles::ContentType("lumora.wasm"), "application/wasm");
    EXPECT_EQ(StaticFiles::ContentType("page.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(StaticFiles::ContentType("manifest.webmanifest"), "application/manifest+json");
    EXPECT_EQ(StaticFiles::ContentType("audio/voices/uno.ogg"), "audio/ogg");
    EXPECT_EQ(StaticFiles::ContentType("noextension"), "application/octet-stream");
    const StaticReply reply = StaticFiles(site.string()).Serve("/lumora.wasm", "", "");
    EXPECT_EQ(reply.contentType, "application/wasm");
    // With nosniff a browser keeps to the declared type instead of guessing from the content, so a
    // wrong type above would stop scripts from loading.
    EXPECT_EQ(Header(reply, "X-Content-Type-Options"), "nosniff");
}

TEST_F(StaticFilesTest, SendsTheCompressedCopyTheClientAccepts) {
    StaticFiles files(site.string());
    struct Case {
        const char* accept;
        const char* body;
        const char* encoding;
    };
    // A weight of q=0 means the client refuses that encoding, so "br;q=0, gzip;q=0.5" must skip
    // the brotli copy although it exists. With equal weights br is preferred to gzip.
    const Case cases[] = {{"gzip, deflate, br", "wasm-br", "br"},
                          {"gzip", "wasm-gz", "gzip"},
                          {"br;q=0, gzip;q=0.5", "wasm-gz", "gzip"},
                          {"br;q=0, gzip;q=0", "wasm-plain", ""},
                          {"", "wasm-plain", ""},
                          {"identity", "wasm-plain", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept);
        const StaticReply reply = files.Serve("/lumora.wasm", c.accept, "");
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(Header(reply, "Content-Encoding"), c.encoding);
        // Expected on the plain reply as well: without it a shared cache could hand one client's
        // encoding to another that cannot read it.
        EXPECT_EQ(Header(reply, "Vary"), "Accept-Encoding");
    }
}

TEST_F(StaticFilesTest, AnUnchangedFileIsRevalidatedByItsETag) {
    StaticFiles files(site.string());
    const StaticReply first = files.Serve("/index.html", "", "");
    const std::string etag = Header(first, "ETag");
    ASSERT_FALSE(etag.empty());
    // no-cache lets the browser store the page but makes it ask again before each use, which is
    // what brings the ETag back.
    EXPECT_EQ(Header(first, "Cache-Control"), "no-cache");
    const StaticReply again = files.Serve("/index.html", "", etag);
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    // Another encoding is another representation with its own tag.
    EXPECT_NE(Header(files.Serve("/lumora.wasm", "br", ""), "ETag"),
              Header(files.Serve("/lumora.wasm", "", ""), "ETag"));
    Write(site / "index.html", "<!doctype html>a new build");
    // The time is pushed forward explicitly, since two writes this close together may get the same
    // timestamp on a coarse file system.
    fs::last_write_time(site / "index.html",
                        fs::last_write_time(site / "index.html") + std::chrono::seconds(5));
    EXPECT_EQ(files.Serve("/index.html", "", etag).status, 200);
}

TEST_F(StaticFilesTest, WithoutAFolderNothingIsServed) {
    EXPECT_FALSE(StaticFiles("").Enabled());
    // SetUp never creates this path, so it stands for a configured folder that does not exist.
    EXPECT_FALSE(StaticFiles((base / "absent").string()).Enabled());
    EXPECT_EQ(StaticFiles("").Serve("/", "", "").status, 404);
}

// The game server serves the folder named by LUMORA_WEB_ROOT beside its API; the requests go out as
// written, without the normalising a browser or client library would do.
TEST_F(StaticFilesTest, TheGameServerServesTheGameBesideItsApi) {
    ::setenv("LUMORA_WEB_ROOT", site.c_str(), 1);
    // The database goes into `base`, outside the served folder, and is removed with it in
    // TearDown.
    lm::server::EmbeddedServer server(
        lm::server::EmbeddedServer::Defaults((base / "server.db").string(), std::string(32, 'k')));
    // The variable stays set through both construction and Start, then is cleared so that servers
    // built later in this process do not inherit it.
    server.Start();
    ::unsetenv("LUMORA_WEB_ROOT");
    httplib::Client client(server.BaseUrl());
    client.set_decompress(false);  // the copies here are stand-ins, not real brotli
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<!doctype html>page");
    auto wasm = client.Get("/lumora.wasm", {{"Accept-Encoding", "br"}});
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(wasm->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(wasm->body, "wasm-br");
    // The API route must still answer although the static files are served from "/".
    auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_NE(health->body.find("\"status\""), std::string::npos);
    for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/fonts/..%2f..%2fsecret.txt"}) {
        SCOPED_TRACE(target);
        auto refused = client.Get(target);
        ASSERT_TRUE(refused);
        // Only "not 200" is required, because the HTTP library may turn a target down before
        // StaticFiles sees it.
        EXPECT_NE(refused->status, 200);
        EXPECT_EQ(refused->body.find("the server's secret"), std::string::npos);
    }
    server.Stop();
}

}  // namespace
