#pragma once
// A match screen on the real runtime with virtual time: the user state, the feature flags and a
// dictionary are set up fresh around each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    };

    void SetUp() override {
        lm::Log::SetConsoleLevel(lm::LogLevel::Error);
        Reset();
        services = std::make_unique<Services>();
        Services::instance = services.get();
        flags = std::make_unique<VariablesRemotas>();
        flags->boostersObligatorios = false;
        I18NDictionary::dicTranslator.emplace();
        for (const char* k : kClaves)
            (*I18NDictionary::dicTranslator)[k] = k;
    }
    void TearDown() override {
        Reset();
        flags.reset();
        services.reset();
        I18NDictionary::dicTranslator.reset();
    }
    static void Reset() {
        lm::Engine::Get().Shutdown();
        lm::Prefs::SetStore(nullptr);
        lm::Time::Reset();
        lm::Time::SetTimeScale(1);
    }

    GameManager* Abre(const Partida& p, ExtensionPantallaPartida extension = {}) {
        pref::casinoElegido.Set(p.casino);
        pref::numeroCartones.Set(p.cartones);
        pref::GamesPlayed.Set(p.gamesPlayed);
        if (p.tutorialHecho) {
            pref::Tutorial1.Set(1);
            pref::Tutorial2.Set(1);
            pref::Tutorial3.Set(1);
            pref::primerBingo.Set(2);
            pref::PrimeraVezBolaDeOro.Set(2);
            pref::PrimeraVezMarcaLibre.Set(2);
            pref::PrimeraVezTiempo.Set(1);
            pref::PrimeraVezPuntos.Set(1);
            pref::TutorialSenalarBooster.Set(1);
            pref::tutorialBoostersObligatorios.Set(1);
            pref::mostrarGato.Set(1);
        }
        services->seed = p.seed;
        RegisterMatchScreens(std::move(extension));
        lm::SceneManager::Get().Load(p.cartones == 1 ? "Game1Carton" : "GameMulticarton");
        Frame();
        return GameManager::instance;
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
    // A numbered cell of card 1 given the number of a ball, for daub tests.
    static Casilla* CeldaCon(GameManager& gm, const Bola& b) {
        Casilla* c = gm.Columna(1, Bola::Columna(b.letra))[0];
        c->SetNumero(b.numero);
        return c;
    }

    std::unique_ptr<Services> services;
    std::unique_ptr<VariablesRemotas> flags;

    static constexpr const char* kClaves[] = {"addBosters",
                                              "bolaDeOro",
                                              "boosterGratis",
                                              "boosters",
                                              "boostersDesc",
                                              "buenaMarca",
                                              "cerrar",
                                              "coinConseguida",
                                              "comoJugar",
                                              "continuar",
                                              "doblasVelocidad",
                                              "doblasVelocidad2",
                                              "efectos",
                                              "eligeBoosters",
                                              "empezar",
                                              "gameOver",
                                              "jugar",
                                              "limiteBoosters",
                                              "lleno",
                                              "marcaAhora",
                                              "marcaExpress",
                                              "marcaLibre",
                                              "marcaPerfecta",
                                              "musica",
                                              "no",
                                              "pausa",
                                              "quedan30segundos",
                                              "reanudar",
                                              "robo",
                                              "segundos",
                                              "si",
                                              "sinUsos",
                                              "terminarPartida",
                                              "ups",
                                              "usar",
                                              "yaTienesMultiplicador",
                                              "BolaDeOroBoost",
                                              "MarcaLibreBoost",
                                              "DoblePuntosBoost",
                                              "TiempoBoost",
                                              "TiempoBoostEpico",
                                              "dobleExp",
                                              "bolaDeOrox2",
                                              "triplePuntos",
                                              "recargaAutomatica",
                                              "ganando",
                                              "perdiendo",
                                              "puntos20",
                                              "puntos50",
                                              "puntos100",
                                              "gemaConseguida",
                                              "boosterConseguido",
                                              "casillaCongelada",
                                              "lineaCongelada",
                                              "robo50",
                                              "robo100",
                                              "robo150",
                                              "doblePuntos",
                                              "time",
                                              "bolaDeOroDesc",
                                              "marcaLibreDesc",
                                              "doblePuntosDesc",
                                              "tiempoDesc"};
};
