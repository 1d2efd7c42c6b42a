// Replays the reply fuzzer's corpus: every stored case must run through every handler without a crash
// (the sanitizer build turns any memory or undefined-behaviour fault into a failure).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ReplyFuzzDriver.h"

TEST(FuzzCorpusTest, EveryStoredReplyRunsThroughEveryHandler) {
    namespace fs = std::filesystem;
    size_t cases = 0;
    for (const auto& entry : fs::directory_iterator(BACKEND_FUZZ_CORPUS)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        RunReplyFuzzCase(bytes.data(), bytes.size());
        ++cases;
    }
    EXPECT_GE(cases, 10u);
}
