#pragma once
// Preference keys only the progression screens use, defined the same way as the shared catalogue.
#include "backend/PreferenceKeys.h"

namespace pref {

// Daily mission counter: one more per unlock started on the animated map.
inline constexpr IntPref misionDesbloqueaCasinoDiario{"misionDesbloqueaCasinoDiario", 0};

}  // namespace pref
