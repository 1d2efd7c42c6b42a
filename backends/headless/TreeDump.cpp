/*
 * Walks a node tree depth first and returns it as nested JSON. Name and active flag are present
 * for each node, while the other keys appear only when the node has that component or has
 * children.
 */
#include "backends/headless/TreeDump.h"

namespace lm::headless {

nlohmann::json DumpTree(const Node& node) {
    nlohmann::json out = {{"name", node.name}, {"active", node.ActiveSelf()}};
    if (node.text) out["text"] = node.text->text;
    if (node.input) out["input"] = node.input->text;
    if (node.button) out["interactable"] = node.button->interactable;
    if (node.toggle) out["on"] = node.toggle->isOn;
    if (node.slider) out["value"] = node.slider->value;
    if (!node.Children().empty()) {
        nlohmann::json children = nlohmann::json::array();
        for (const auto& child : node.Children())
            children.push_back(DumpTree(*child));
        out["children"] = std::move(children);
    }
    return out;
}

}  // namespace lm::headless
