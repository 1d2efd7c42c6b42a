#pragma once
// What the match frame benchmarks share: a device that has seen every first-time hint and plays three
// cards in casino 9, the busy match screen opened and played up to its first balls, and the quick
// player that keeps it busy.
#include <functional>
#include <memory>

#include "EntornoPartida.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/GameManager.h"
#include "match/MatchScreens.h"
#include "platform/Engine.h"
#include "platform/FontMetrics.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "services/I18NDictionary.h"
#include "services/VariablesRemotas.h"

struct BancoPartida {
    static constexpr double kDt = 1.0 / 60;

    std::unique_ptr<Services> services;
    std::unique_ptr<VariablesRemotas> flags;

    // `metricas` (not owned, may be null) measures the screen's texts, as a front end's fonts would.
    explicit BancoPartida(lm::FontMetrics* metricas = nullptr) {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        entorno_partida::ReiniciaRuntime();
        lm::Engine::Get().SetFontMetrics(metricas);
        services = std::make_unique<Services>();
        Services::instance = services.get();
        flags = std::make_unique<VariablesRemotas>();
        flags->boostersObligatorios = false;
        I18NDictionary::dicTranslator.emplace();
        entorno_partida::TutorialesVistos();
        pref::casinoElegido.Set(9);
        pref::numeroCartones.Set(3);
        pref::GamesPlayed.Set(5);
        RegisterMatchScreens();
    }
    ~BancoPartida() {
        lm::Engine::Get().Shutdown();
        lm::Engine::Get().SetFontMetrics(nullptr);
    }
    // The shipped English texts instead of their keys, so the screen shows what a player reads.
    void TextosEnIngles() {
        pref::language.Set("English");
        I18NDictionary::InitXML();
    }

    BancoPartida(const BancoPartida&) = delete;
    BancoPartida& operator=(const BancoPartida&) = delete;

    // Opens the three-card screen with a match seed and runs it to its first balls; `trasCadaFrame`, when
    // given, runs after each of those frames (a front end drawing them, say).
    GameManager* Nueva(int seed, const std::function<void()>& trasCadaFrame = {}) {
        services->StateForTests().match.seed = seed;
        lm::SceneManager::Get().Load("GameMulticarton");
        for (int i = 0; i < 216; ++i) {
            lm::Engine::Get().Frame(kDt);
            if (trasCadaFrame) trasCadaFrame();
        }
        return lm::SceneManager::Get().FindController<GameManager>();
    }
};

// What a quick player does in one frame: daub the newest called number wherever it is, claim when gold,
// and now and then switch on a multiplier.
inline void JuegaRapido(GameManager& gm, int frame) {
    if (frame % 20 == 0 && !gm.numerosUsadosBolas.empty()) {
        ParNumero par = gm.numerosUsadosBolas.back();
        for (int c = 1; c <= 3; ++c)
            if (Casilla* celda = gm.GetCasilla(par.letra, par.numero, c); celda && !celda->yaPulsada)
                celda->PulsaCasilla();
    }
    if (frame % 45 == 0 && gm.bingoButtonGold && gm.bingoButtonGold->ActiveSelf()) gm.Reclama();
    if (frame % 900 == 300) gm.DoblePuntos();
    if (frame % 900 == 600 && !gm.dobleVelocidadBolas) gm.MuestraEnergia(1000);  // a full bar shown
}
