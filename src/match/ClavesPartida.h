#pragma once
// Daily-mission counters the match writes that the shared key catalogue does not list yet.
#include "backend/PreferenceKeys.h"

namespace match_pref {
inline constexpr pref::IntPref misionModo2Cartones{"misionModo2Cartones", 0};
inline constexpr pref::IntPref misionModo3Cartones{"misionModo3Cartones", 0};
inline constexpr pref::IntPref misionBoostersGratisDiarios{"misionBoostersGratisDiarios", 0};
}  // namespace match_pref
