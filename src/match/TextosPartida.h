#pragma once
// Localised texts of the match screens, by key.
#include <string>
#include <string_view>

std::string Traduce(std::string_view clave);
