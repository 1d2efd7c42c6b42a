#pragma once
// What a browser test may ask the running game, as JSON: the active screen, where a node is on the canvas
// and what it shows, and which cells of the match hold called numbers not yet daubed. Read-only: a test
// acts through the page's real touch input at the places it is told.
#include <string>

namespace lm::web {

// {"q":"scene"} | {"q":"node","path":P} | {"q":"daubable"} | {"q":"buttons","path":P} |
// {"q":"drawlist"} (the number of commands the frame draws)
std::string AnswerAutomation(const std::string& requestJson);

}  // namespace lm::web
