// libFuzzer entry: arbitrary bytes as the reply to every backend request.
#include "ReplyFuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunReplyFuzzCase(data, size);
    return 0;
}
