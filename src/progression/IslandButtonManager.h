#pragma once
// Switches the island overlay's bottom row between the island buttons and the home buttons, as the
// remote flag layoutHome says.
#include "platform/Scene.h"

class IslandButtonManager : public lm::Controller {
public:
    lm::Node* islandButtons = nullptr;
    lm::Node* homeButtons = nullptr;
    void Start() override;
};
