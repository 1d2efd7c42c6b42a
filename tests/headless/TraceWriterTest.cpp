/*
 * Checks what Format writes: a JSON line whose time, frame and kind come from the writer, and from
 * which credentials in a payload have been removed while ordinary fields stay readable.
 */
#include <gtest/gtest.h>

#include "backends/headless/TraceWriter.h"

namespace lm::headless {
namespace {

TEST(TraceWriter, EventsLeadWithTimeFrameAndKind) {
    TraceWriter writer;
    auto line = nlohmann::json::parse(writer.Format("scene", {{"name", "Demo"}, {"t", 99}}));
    EXPECT_TRUE(line["t"].is_number());
    EXPECT_TRUE(line["frame"].is_number_integer());
    EXPECT_EQ(line["ev"], "scene");
    EXPECT_EQ(line["name"], "Demo");
    // The payload brings its own "t" of 99; the writer's time must win over it.
    EXPECT_NE(line["t"], 99);
}

TEST(TraceWriter, CredentialsAndSecretsNeverReachTheTrace) {
    TraceWriter writer;
    writer.AddSecret("S3cretS3cretS3cretS3cretS3cret12");
    nlohmann::json http = {
        {"method", "POST"},
        {"url", "http://127.0.0.1:4000/match?uuid=dev-1&session=tok123"},
        {"headers", {{"x-session", "tok123"}, {"x-version", "0.1.0"}}},
        {"body", "points=120&signature=abcdef0123&seed=7"},
        {"reply", "{\"session\":\"tok456\",\"coins\":5}"},
    };
    std::string line = writer.Format("http", http);
    // One session token sits in the URL and a header, another in the JSON reply, and the signature
    // in the form body, so four shapes of text are searched.
    for (const char* leaked : {"tok123", "tok456", "abcdef0123"})
        EXPECT_EQ(line.find(leaked), std::string::npos) << line;
    for (const char* kept : {"uuid=dev-1", "x-version", "points=120", "seed=7", "coins"})
        EXPECT_NE(line.find(kept), std::string::npos) << line;

    std::string log = writer.Format("log", {{"line", "signing with S3cretS3cretS3cretS3cretS3cret12"}});
    EXPECT_EQ(log.find("S3cret"), std::string::npos) << log;
}

}  // namespace
}  // namespace lm::headless
