#pragma once
// The draw list handed to the page's canvas drawer: every command flattened into numbers (colours
// already shaded for pressed and disabled buttons) and a table of texts, read by draw.js in one pass.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DrawList.h"

namespace lm::web {

class WebCanvas {
public:
    // Encodes `list`; the buffers stay valid until the next Encode.
    void Encode(const DrawList& list);
    // Encodes and hands the frame to the page.
    void Present(const DrawList& list);

    const std::vector<float>& Numbers() const { return numbers; }
    // Pairs of (address, byte length) of UTF-8 texts in wasm memory, indexed by the numbers.
    const std::vector<uint32_t>& Texts() const { return texts; }

    // Command codes shared with draw.js.
    enum Code : int { kShape = 1, kPicture = 2, kText = 3, kClipPush = 4, kClipPop = 5 };

private:
    void EncodeShape(const DrawCmd& cmd);
    void EncodeText(const DrawCmd& cmd);
    void Put(float v) { numbers.push_back(v); }
    void PutColor(Color c);
    void PutBox(const DrawCmd& cmd);         // transform (6) and size (2)
    float PutText(const std::string& text);  // the text's index in the table

    std::vector<float> numbers;
    std::vector<uint32_t> texts;
};

}  // namespace lm::web
