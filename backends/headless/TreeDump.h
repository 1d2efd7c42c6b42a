#pragma once
// The node tree as JSON for the trace: names, active flags, texts, input texts and button states.
#include <nlohmann/json.hpp>

#include "platform/Node.h"

namespace lm::headless {

nlohmann::json DumpTree(const Node& node);

}  // namespace lm::headless
