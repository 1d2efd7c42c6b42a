#include "match/TextosPartida.h"

#include <array>
#include <utility>

#include "services/I18NDictionary.h"

namespace {
// Texts of the match layout that the translation files may not carry yet; shown in English until they do.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kPorDefecto{{
    {"lleno", "Full"},
    {"quedan30segundos", "30 seconds left!"},
    {"seguroTerminar", "End the match now? Your score so far counts."},
    {"sinNumerosLibres", "Every number on your cards is daubed!"},
    {"limiteBoosters", "Four boosters at most"},
    {"gameOver", "Time!"},
}};
}  // namespace

std::string Traduce(std::string_view clave) {
    if (const std::string* texto = I18NDictionary::Get(clave)) return *texto;
    for (const auto& [k, v] : kPorDefecto)
        if (k == clave) return std::string(v);
    return I18NDictionary::GetText(clave);
}
