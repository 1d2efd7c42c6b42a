#pragma once
// What the match tests and the match benchmarks share: a fresh runtime between cases, and a device on
// which the guided first match and every first-time hint of the match were already seen.
#include "backend/PreferenceKeys.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Time.h"

namespace entorno_partida {

// Screens and persistents gone, an empty preference store, the clock back at zero at normal speed.
inline void ReiniciaRuntime() {
    lm::Engine::Get().Shutdown();
    lm::Prefs::SetStore(nullptr);
    lm::Time::Reset();
    lm::Time::SetTimeScale(1);
}

inline void TutorialesVistos() {
    pref::Tutorial1.Set(1);
    pref::Tutorial2.Set(1);
    pref::Tutorial3.Set(1);
    pref::primerBingo.Set(2);
    pref::PrimeraVezBolaDeOro.Set(2);
    pref::PrimeraVezMarcaLibre.Set(2);
    pref::PrimeraVezTiempo.Set(1);
    pref::PrimeraVezPuntos.Set(1);
    pref::TutorialSenalarBooster.Set(1);
}

}  // namespace entorno_partida
