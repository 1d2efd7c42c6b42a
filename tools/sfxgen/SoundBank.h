#pragma once

#include <string>
#include <vector>

#include "Mixer.h"

namespace sfx {

// One clip the game loads by name: its file is `<name>.wav`.
struct ClipRecipe {
    std::string name;
    Mixer (*make)();
    float peak;  // loudness the clip is normalised to, 0..1
};

// Every effect and music clip of the game, in a fixed order.
const std::vector<ClipRecipe>& SoundBank();

}  // namespace sfx
