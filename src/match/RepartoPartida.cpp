/*
 * Draws the random parts of a match from one generator: ball order, booster list, cards and
 * pre-placed marks. The generator is passed by reference and moves on with each draw, so adding,
 * dropping or reordering a draw changes what later steps get from the same seed. LlenarCarton
 * appends a card's numbers to a list in fill order, and ReordenaNumeros takes such a list to bring
 * some of them forward in the ball order.
 */
#include "match/RepartoPartida.h"

#include <algorithm>

const char* NombreTipoBooster(TipoBooster tipo) {
    switch (tipo) {
        case TipoBooster::bolaDeOro:
            return "bolaDeOro";
        case TipoBooster::marcaLibre:
            return "marcaLibre";
        case TipoBooster::doblePuntos:
            return "doblePuntos";
        case TipoBooster::boosterTiempo:
            return "boosterTiempo";
    }
    return "bolaDeOro";
}

std::vector<int> RepartoPartida::GenerarListadoDeNumeros(lm::Xoshiro128& rng) {
    std::vector<int> listado;
    std::array<bool, kNumeroBolas + 1> usado{};
    listado.reserve(kNumeroBolas);
    // A repeated ball is drawn again, so the number of draws used varies with the seed. Slot 0 of
    // usado stays idle because balls start at 1.
    while (static_cast<int>(listado.size()) < kNumeroBolas) {
        int n = rng.Range(1, kNumeroBolas);
        if (!usado[n]) {
            usado[n] = true;
            listado.push_back(n);
        }
    }
    return listado;
}

std::vector<TipoBooster> RepartoPartida::GenerarListaDeBoosters(lm::Xoshiro128& rng, int casinoElegido) {
    std::vector<TipoBooster> lista;
    int tiempos = 0;
    while (static_cast<int>(lista.size()) < kTamanoListaBoosters) {
        int r = rng.Range(1, 100);
        // Of the 100 values, 31 mean golden ball, 31 free daub, 20 time and 18 double points. A
        // draw whose kind is barred (casino below 3 or 5, or a fourth time) adds nothing and the
        // loop draws again. Free daub has no condition, so the list can fill up in any casino.
        if (r >= 70) {
            if (casinoElegido >= 3) lista.insert(lista.begin(), TipoBooster::bolaDeOro);
        } else if (r >= 39) {
            lista.insert(lista.begin(), TipoBooster::marcaLibre);
        } else if (r >= 19) {
            if (tiempos < 3) {
                ++tiempos;
                lista.insert(lista.begin(), TipoBooster::boosterTiempo);
            }
        } else if (casinoElegido >= 5) {
            lista.insert(lista.begin(), TipoBooster::doblePuntos);
        }
    }
    return lista;
}

NumerosCarton RepartoPartida::LlenarCarton(lm::Xoshiro128& rng, std::vector<int>& numerosEnOrden) {
    // Numbers never repeat across columns (the ranges are disjoint), so "pair not yet on the card"
    // is "number not yet on the card".
    NumerosCarton carton;
    std::array<bool, kNumeroBolas + 1> enCarton{};
    for (int columna = 0; columna < 5; ++columna) {
        for (int i = 0; i < CeldasColumna(columna); ++i) {
            int n = rng.Range(MinimoColumna(columna), MaximoColumna(columna));
            while (enCarton[n])
                n = rng.Range(MinimoColumna(columna), MaximoColumna(columna));
            enCarton[n] = true;
            carton.columnas[columna].push_back(n);
            numerosEnOrden.push_back(n);
        }
    }
    return carton;
}

void RepartoPartida::ReordenaNumeros(lm::Xoshiro128& rng, std::vector<int>& listadoDeNumeros,
                                     const std::vector<int>& numerosCarton) {
    std::vector<int> adelantados;
    for (int indice = 0; indice <= 24; ++indice) {
        int r = rng.Range(0, 100);
        // The draw comes before the size test, so 25 values are used although a card has 24
        // numbers. Results 0 to 29 are 30 of the 101 possible.
        if (r <= 29 && indice < static_cast<int>(numerosCarton.size()))
            adelantados.push_back(numerosCarton[indice]);
    }
    for (int numero : adelantados) {
        auto it = std::find(listadoDeNumeros.begin(), listadoDeNumeros.end(), numero);
        // Removing the old place before the insert keeps the number in the ball order once.
        if (it != listadoDeNumeros.end()) listadoDeNumeros.erase(it);
        int posicion = rng.Range(0, 23);
        listadoDeNumeros.insert(listadoDeNumeros.begin() + std::min<int>(posicion, listadoDeNumeros.size()),
                                numero);
    }
}

int RepartoPartida::CiclosDeMarcas(int gamesPlayed) {
    if (gamesPlayed <= 0) return 0;
    return gamesPlayed <= 3 ? 1 : 2;
}

std::vector<MarcaPrevia> MarcarCasillasAleatorias(lm::Xoshiro128& rng, int gamesPlayed, int cartonesConCeldas,
                                                  int cartonesVisibles) {
    std::vector<MarcaPrevia> marcas;
    // marcada[card][column][index]
    std::array<std::array<std::array<bool, 5>, 5>, 3> marcada{};
    const MarcaPrevia::Tipo pases[3] = {MarcaPrevia::Tipo::estrella, MarcaPrevia::Tipo::cofre,
                                        MarcaPrevia::Tipo::coin};
    for (int ciclo = 0; ciclo < RepartoPartida::CiclosDeMarcas(gamesPlayed); ++ciclo) {
        for (MarcaPrevia::Tipo tipo : pases) {
            for (int carton = 0; carton < cartonesConCeldas; ++carton) {
                int columna = rng.Range(0, 4);
                std::vector<int> libres;
                for (int i = 0; i < RepartoPartida::CeldasColumna(columna); ++i)
                    if (!marcada[carton][columna][i]) libres.push_back(i);
                // Two cycles can put six marks in one column of four or five cells, so a column
                // can be full; no index is drawn then.
                if (libres.empty()) continue;
                int indice = libres[rng.Range(0, static_cast<int>(libres.size()) - 1)];
                // Both draws are already made for a card that is not in play, so the sequence does
                // not depend on how many cards are visible.
                if (carton >= cartonesVisibles) continue;
                marcada[carton][columna][indice] = true;
                marcas.push_back({carton + 1, columna, indice, tipo});
            }
        }
    }
    return marcas;
}
