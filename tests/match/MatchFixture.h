#pragma once
// A match screen on the real runtime with virtual time: the user state, the feature flags and a
// dictionary are set up fresh around each test.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "EntornoPartida.h"
#include "modelo/PruebaDePartida.h"

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/BolaDeOroManager.h"
#include "match/BotonBooster.h"
#include "match/GameManager.h"
#include "match/MatchScreens.h"
#include "match/PauseManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "services/I18NDictionary.h"
#include "services/VariablesRemotas.h"

class MatchTest : public ::testing::Test {
protected:
    struct Partida {
        int cartones = 1;
        int casino = 2;
        int seed = 12345;
        int gamesPlayed = 0;
        bool tutorialHecho = true;
        bool marcaLibreVista = true;  // false: the first free daub to run out waits for a tap
    };

    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        Reset();
        services = std::make_unique<Services>();
        Services::instance = services.get();
        flags = std::make_unique<VariablesRemotas>();
        flags->boostersObligatorios = false;
        I18NDictionary::dicTranslator.emplace();
        // Every shipped key reads as itself, so texts can be checked by key.
        std::ifstream claves(std::string(LUMORA_TEST_ASSET_DIR) + "/XMLTranslations/keys.txt");
        for (std::string k; std::getline(claves, k);)
            if (!k.empty()) (*I18NDictionary::dicTranslator)[k] = k;
    }
    void TearDown() override {
        Reset();
        flags.reset();
        services.reset();
        I18NDictionary::dicTranslator.reset();
    }
    static void Reset() { entorno_partida::ReiniciaRuntime(); }

    GameManager* Abre(const Partida& p, ExtensionPantallaPartida extension = {}) {
        pref::casinoElegido.Set(p.casino);
        pref::numeroCartones.Set(p.cartones);
        pref::GamesPlayed.Set(p.gamesPlayed);
        if (p.tutorialHecho) {
            entorno_partida::TutorialesVistos();
            pref::tutorialBoostersObligatorios.Set(1);
            pref::mostrarGato.Set(1);
        }
        if (!p.marcaLibreVista) pref::mostrarGato.Delete();
        services->StateForTests().match.seed = p.seed;
        RegisterMatchScreens(std::move(extension));
        lm::SceneManager::Get().Load(p.cartones == 1 ? "Game1Carton" : "GameMulticarton");
        Frame();
        return lm::SceneManager::Get().FindController<GameManager>();
    }
    // Opens a match and runs it past the 3.5 s lead-in, to the first ball.
    GameManager* AbreYEmpieza(const Partida& p, ExtensionPantallaPartida extension = {}) {
        GameManager* gm = Abre(p, std::move(extension));
        Segundos(3.55f);
        return gm;
    }

    static void Frame(double dt = 1.0 / 60) { lm::Engine::Get().Frame(dt); }
    static void Segundos(float s, double dt = 1.0 / 60) {
        int n = static_cast<int>(s / dt + 0.5);
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }
    static lm::Node* Nodo(const std::string& ruta) {
        lm::Scene* s = lm::SceneManager::Get().Active();
        return s ? s->Find(ruta) : nullptr;
    }
    // The active ball at the newest rack position.
    static Bola* BolaActual(GameManager& gm) {
        for (auto& b : gm.bolas)
            if (b->Activa() && b->nodo->Parent() == gm.pos0) return b.get();
        return nullptr;
    }
    // Runs the match to the frame a ball is called whose number card `carton` holds undaubed (the current
    // ball when it is one); gives that ball and its cell.
    static Bola* BolaEnCarton(GameManager& gm, Casilla*& celda, int carton = 1) {
        const Bola* vista = nullptr;
        for (int i = 0; i < 60 * 90; ++i, Frame()) {
            Bola* b = BolaActual(gm);
            if (!b || b == vista || !gm.Modelo()) continue;
            vista = b;
            int col = 0, idx = 0;
            if (!gm.Modelo()->BuscaCelda(carton, b->numero, col, idx)) continue;
            Casilla* c = gm.Columna(carton, col)[static_cast<size_t>(idx)];
            if (c->yaPulsada) continue;
            celda = c;
            return b;
        }
        return nullptr;
    }
    // Cells daubed on the screen and in its model alike, without their balls.
    static void MarcaCeldas(GameManager& gm, std::initializer_list<std::pair<int, int>> celdas,
                            int carton = 1) {
        for (auto [col, i] : celdas) {
            gm.Columna(carton, col)[static_cast<size_t>(i)]->yaPulsada = true;
            partida::PruebaDePartida::MarcaCelda(*gm.Modelo(), carton, col, i);
        }
    }
    // A number called on the screen and in its model alike, without its ball.
    static void Canta(GameManager& gm, ParNumero par) {
        gm.IntroducirNumeroUsado(par);
        partida::PruebaDePartida::Canta(*gm.Modelo(), par.numero);
    }
    // A booster fired on the screen and in its model alike.
    static void Dispara(GameManager& gm, TipoBooster tipo) {
        partida::PruebaDePartida::Dispara(*gm.Modelo(), tipo);
        gm.Update();
        gm.DispararBooster(tipo);
    }
    // The booster box `caja` holds `codigo` on the screen and in its model alike.
    static void PonCaja(GameManager& gm, int caja, int codigo) {
        pref::Booster.Set(caja, codigo);
        partida::PruebaDePartida::PonCaja(*gm.Modelo(), caja, codigo);
    }
    // The check a daub makes: the claim button's face on the screen, the one-second block in the model.
    static void CompruebaEnSilencio(GameManager& gm) {
        partida::PruebaDePartida::CompruebaBingo(*gm.Modelo());
        gm.Update();
    }
    // Points the model adds as a rule would (multipliers applied), shown as the screen shows them.
    static void SumaPuntos(GameManager& gm, int puntos) {
        partida::PruebaDePartida::SumaPuntos(*gm.Modelo(), puntos);
        gm.Update();
    }

    std::unique_ptr<Services> services;
    std::unique_ptr<VariablesRemotas> flags;
};
