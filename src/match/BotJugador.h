#pragma once
// A bot player for the headless demo, the benchmarks and end-to-end runs. It decides on the match model
// (`partida::BotPartida`, its own generator, never the match's) and plays each decision as the screen's
// own tap: daubs after a human-like delay, claims, booster boxes and the stack, the use window, golden-
// ball picks. The windows the model does not know (tip pages, the booster selection, the gift notice) it
// reads away itself. Kept for the whole run, it can also drive the road into the match: wait for
// sign-in, ask for a match, pass the rival search.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "match/MatchHooks.h"
#include "match/modelo/BotPartida.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/Scene.h"

class GameManager;
class FinalScreen;

class BotJugador : public lm::Controller {
public:
    struct Opciones {
        int32_t semilla = 20261223;                 // the bot's own generator
        int cartones = 3;                           // cards asked for when it drives the road
        int casino = 0;                             // 0: the last unlocked casino
        bool conduce = true;                        // drive from start-up to the match
        bool imprimeResumen = true;                 // print the summary on stdout
        bool salirAlTerminar = true;                // end the run once the score went out
        float demoraMin = 0.35f, demoraMax = 1.3f;  // seconds from a call to its daub
        float probDespiste = 0.1f;                  // chance a daub comes a good deal later
        float probError = 0.02f;                    // chance of tapping a number that was not called
        float intervaloBooster = 12;                // mean seconds between looks at the booster boxes
        int maxBoosters = 6;                        // presses of booster boxes in one match
    };

    // What one match came to, for tests and benchmarks.
    struct Resultado {
        bool terminada = false;
        ResumenPartida resumen;
        int rival = 0;
        std::string resultado;  // "1", "0", "2"
        std::string siguienteEscena;
        int toquesCasilla = 0, toquesBingo = 0, toquesBooster = 0, toquesVentana = 0;
        int64_t frames = 0;
    };

    static BotJugador* instance;

    explicit BotJugador(Opciones opciones);
    ~BotJugador() override;

    // Starts the bot for the run (`lumora --headless --bot`): a persistent object that plays the next
    // match and, when it drives, the road into it.
    static BotJugador* Instala(Opciones opciones);
    static BotJugador* Instala() { return Instala(Opciones{}); }

    // Plays one match of `cartones` cards straight from its screen (no road), frame by frame at `dt`,
    // until the score was posted or `limite` seconds passed. Registers the screens it needs; the runtime
    // should be fresh (the bot stays among the persistents until the engine shuts down).
    static Resultado JuegaPartida(Opciones opciones, int cartones, double dt, double limite = 300);

    void Open() override;
    void Update() override;

    const Resultado& Ultimo() const { return resultado; }
    bool Terminado() const { return resultado.terminada; }

    // The summary as printed: rows without markup, total, rival and result.
    static std::string TextoResumen(const FinalScreen& resumen, const std::string& rival, int puntosRival);

private:
    void Conduce();
    void PasaBuscarRival();
    void Juega(GameManager& gm);
    bool AtiendeVentanas(GameManager& gm);
    bool Ejecuta(GameManager& gm, const partida::Entrada& entrada);
    bool TocaPrimero(GameManager& gm, std::initializer_list<const char*> rutas);
    partida::BotPartida::Opciones OpcionesDelModelo() const;
    bool Toca(lm::Node* nodo);
    static std::vector<lm::Node*> Pulsables(lm::Node* raiz);
    void AlEnviar(const FinalScreen& resumen);
    double Ahora() const;

    Opciones opciones;
    lm::Random rng;
    Resultado resultado;
    GameManager* partida = nullptr;
    std::optional<partida::BotPartida> decisor;  // the match's decisions, on its model
    double ventanaEn = -1, continuarEn = -1;
    double inicioCamino = -1, pedidoEn = -1;
    bool pedido = false, buscando = false, terminadoEnviado = false;
    double salirEn = -1;
};
