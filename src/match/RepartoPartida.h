#pragma once
// The deterministic part of a match set-up: the draws a match screen makes, in their fixed order, on plain
// data. GameManager runs these steps on its cells; `lumora deal` runs them on their own, so both agree.
#include <array>
#include <string>
#include <vector>

#include "common/Xoshiro128.h"

// Booster kinds of the booster list (values as GameManager::TipoBooster).
enum class TipoBooster { bolaDeOro = 0, marcaLibre = 1, doblePuntos = 2, boosterTiempo = 3 };
const char* NombreTipoBooster(TipoBooster tipo);

// The numbers of one card as five column arrays, in column-array index order (N has 4).
struct NumerosCarton {
    std::array<std::vector<int>, 5> columnas;  // B, I, N, G, O
};

// One pre-placed cell: card 1..3, column 0..4 (B..O), index in the column array.
struct MarcaPrevia {
    enum class Tipo { estrella, cofre, coin };
    int carton = 1;
    int columna = 0;
    int indice = 0;
    Tipo tipo = Tipo::estrella;
};

class RepartoPartida {
public:
    static constexpr int kNumeroBolas = 75;
    static constexpr int kTamanoListaBoosters = 10;

    // Draw group 1: the ball order.
    static std::vector<int> GenerarListadoDeNumeros(lm::Xoshiro128& rng);
    // Draw group 2: ten entries, newest first.
    static std::vector<TipoBooster> GenerarListaDeBoosters(lm::Xoshiro128& rng, int casinoElegido);
    // Draw groups 3 to 5: one card; its numbers in fill order are appended to `numerosEnOrden`.
    static NumerosCarton LlenarCarton(lm::Xoshiro128& rng, std::vector<int>& numerosEnOrden);
    // Draw group 6: moves about three in ten of card 1's numbers into the first 24 balls.
    static void ReordenaNumeros(lm::Xoshiro128& rng, std::vector<int>& listadoDeNumeros,
                                const std::vector<int>& numerosCarton);
    // Cycles of pre-placement by the games-played count: 0, 1 or 2.
    static int CiclosDeMarcas(int gamesPlayed);

    static int MinimoColumna(int columna) { return columna * 15 + 1; }
    static int MaximoColumna(int columna) { return columna * 15 + 15; }
    static int CeldasColumna(int columna) { return columna == 2 ? 4 : 5; }
};

// Draw group 7 on plain data, with the same selection rule the screen uses on its cells.
// `cartonesConCeldas`: how many cards exist in the screen (1, or 3 in the multi-card screen);
// `cartonesVisibles`: how many are in play. Returns the marks given, in the order given.
std::vector<MarcaPrevia> MarcarCasillasAleatorias(lm::Xoshiro128& rng, int gamesPlayed, int cartonesConCeldas,
                                                  int cartonesVisibles);
