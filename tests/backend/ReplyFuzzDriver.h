#pragma once
// One fuzz case: every request the backend client makes is answered with the same bytes (the first
// byte picks the HTTP status, the second the screen that is showing), and every endpoint is called.
// Shared by the libFuzzer target and the test that replays the corpus.
#include <cstddef>
#include <cstdint>

void RunReplyFuzzCase(const uint8_t* data, size_t size);
