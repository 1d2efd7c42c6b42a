#pragma once
// The bot's decisions on the match model: which input it makes and when. It daubs called numbers after a
// human delay, slips now and then, claims when a claim pays, presses boosters, answers the use window,
// picks a golden ball and daubs the picked number, and gives a free daub the tap it waits for. Its draws
// come from its own generator, never the match's. The screen bot turns each decision into a tap; the
// benchmarks and tests apply it to the model directly.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/Xoshiro128.h"
#include "match/modelo/Partida.h"

namespace partida {

class BotPartida {
public:
    struct Opciones {
        int32_t semilla = 20261223;
        float demoraMin = 0.35f, demoraMax = 1.3f;  // seconds from a call to its daub
        float probDespiste = 0.1f;                  // chance a daub comes a good deal later
        float probError = 0.02f;                    // chance of daubing a number not called
        float intervaloBooster = 12;                // mean seconds between looks at the boosters
        int maxBoosters = 6;                        // booster presses in one match
        float probPagar = 0.5f;                     // chance of paying a use the window offers
    };

    explicit BotPartida(Opciones opciones);
    BotPartida() : BotPartida(Opciones{}) {}

    // The input the bot makes now, if any. Call once a frame; the bot waits by the model's clock.
    std::optional<Entrada> Decide(const Partida& p);
    // The last decision was not taken (the screen could not tap it): try again shortly.
    void Reintenta(const Partida& p, const Entrada& e);

    // A whole match played by the bot on the model alone, in frames of `dt` seconds.
    static Partida JuegaSolo(const Configuracion& config, Opciones opciones, double dt = 1.0 / 60);

    int Decisiones() const { return decisiones; }

private:
    struct Marca {
        int carton, columna, indice;
        double cuando;
        int intentos = 0;
    };

    float Demora();
    void PlanificaMarcas(const Partida& p);
    std::optional<Entrada> Espera(double& cuando, double ahora, float min, float max);
    std::optional<Entrada> Ventana(const Partida& p, double ahora);
    std::optional<Entrada> BolaDeOro(const Partida& p, double ahora);
    std::optional<Entrada> MarcaLibre(const Partida& p, double ahora);
    std::optional<Entrada> Booster(const Partida& p, double ahora);
    std::optional<Entrada> Cuenta(std::optional<Entrada> e);

    Opciones opciones;
    lm::Xoshiro128 rng;
    std::vector<Marca> marcas;
    Marca ultima{0, 0, 0, 0};
    size_t bolasVistas = 0;
    double reclamoEn = -1, ventanaEn = -1, oroEn = -1, libreEn = -1, boosterEn = -1;
    int boosters = 0;
    int decisiones = 0;
};

}  // namespace partida
