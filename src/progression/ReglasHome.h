#pragma once
// The classic home's rules, with no nodes: the session counter's reset, whether play can start or
// offers free coins first, and the home's own language codes.
#include <string>
#include <string_view>

namespace reglas_home {

// "sesiones" as the home leaves it: set back to 0 when it is exactly 5, else untouched.
int SesionesAlAbrir(int sesiones);
// With no coins (or fewer) play offers the free-coins video instead of a match.
inline bool OfreceVideo(int coins) {
    return coins <= 0;
}
// "es" Spanish, "fr" French, anything else English.
std::string IdiomaDeCodigo(std::string_view codigo);

}  // namespace reglas_home
