/*
 * Writes the deal of one match as JSON: the settings go into a partida::Partida, and its balls,
 * boosters, cards and marks are read back from it. ordered_json keeps keys in insertion order, so
 * the order of the statements is the order of the text.
 */
#include "match/Deal.h"

#include <nlohmann/json.hpp>

#include "match/RepartoPartida.h"
#include "match/modelo/Partida.h"

std::string DealJson(int seed, int casino, int cards, int gamesPlayed) {
    static constexpr const char* kLetras[5] = {"B", "I", "N", "G", "O"};
    // Indexed by the numeric value of m.tipo, so the order here has to follow that enum.
    static constexpr const char* kMarcas[3] = {"star", "chest", "coin"};
    // Counts other than 2 and 3 are dealt as one card: 5 gives enJuego 1, while "cards" still
    // reports the 5 passed in.
    int enJuego = cards == 2 || cards == 3 ? cards : 1;
    // A two-card match lists three cards as well.
    int conCeldas = enJuego == 1 ? 1 : 3;
    partida::Configuracion config;
    config.semilla = seed;
    config.casino = casino;
    config.cartones = enJuego;
    config.partidasJugadas = gamesPlayed;
    const partida::Partida modelo(config);
    const std::vector<int>& bolas = modelo.OrdenBolas();
    const std::vector<TipoBooster>& boosters = modelo.ListaBoosters();
    const std::vector<MarcaPrevia>& marcas = modelo.MarcasPrevias();

    nlohmann::ordered_json j;
    j["seed"] = seed;
    j["casino"] = casino;
    j["cards"] = cards;
    j["screen"] = enJuego == 1 ? "Game1Carton" : "GameMulticarton";
    j["balls"] = bolas;
    nlohmann::ordered_json lista = nlohmann::ordered_json::array();
    for (TipoBooster b : boosters)
        lista.push_back(NombreTipoBooster(b));
    j["boosters"] = lista;
    nlohmann::ordered_json cs = nlohmann::ordered_json::array();
    for (int k = 1; k <= conCeldas; ++k) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (int col = 0; col < 5; ++col) {
            nlohmann::ordered_json numeros = nlohmann::ordered_json::array();
            // Columns may differ in length, so each asks CeldasColumna for its own.
            for (int i = 0; i < RepartoPartida::CeldasColumna(col); ++i)
                numeros.push_back(modelo.CartonDe(k).columnas[col][i].numero);
            o[kLetras[col]] = numeros;
        }
        cs.push_back(o);
    }
    j["cartones"] = cs;
    nlohmann::ordered_json ms = nlohmann::ordered_json::array();
    for (const MarcaPrevia& m : marcas)
        ms.push_back({{"card", m.carton},
                      {"column", kLetras[m.columna]},
                      {"index", m.indice},
                      {"kind", kMarcas[static_cast<int>(m.tipo)]}});
    j["marks"] = ms;
    return j.dump();
}
