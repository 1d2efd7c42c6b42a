#include "match/Deal.h"

#include <nlohmann/json.hpp>

#include "match/RepartoPartida.h"
#include "platform/Random.h"

std::string DealJson(int seed, int casino, int cards, int gamesPlayed) {
    static constexpr const char* kLetras[5] = {"B", "I", "N", "G", "O"};
    static constexpr const char* kMarcas[3] = {"star", "chest", "coin"};
    int enJuego = cards == 2 || cards == 3 ? cards : 1;
    int conCeldas = enJuego == 1 ? 1 : 3;
    // The screen draws from the shared generator; a private one seeded alike gives the same draws
    // without disturbing the game's own.
    lm::Random rng(seed);
    std::vector<int> bolas = RepartoPartida::GenerarListadoDeNumeros(rng);
    std::vector<TipoBooster> boosters = RepartoPartida::GenerarListaDeBoosters(rng, casino);
    std::vector<NumerosCarton> cartones;
    std::vector<int> numerosCarton1;
    for (int c = 0; c < conCeldas; ++c) {
        std::vector<int> enOrden;
        cartones.push_back(RepartoPartida::LlenarCarton(rng, enOrden));
        if (c == 0) numerosCarton1 = enOrden;
    }
    RepartoPartida::ReordenaNumeros(rng, bolas, numerosCarton1);
    std::vector<MarcaPrevia> marcas = MarcarCasillasAleatorias(rng, gamesPlayed, conCeldas, enJuego);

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
    for (const NumerosCarton& c : cartones) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (int col = 0; col < 5; ++col)
            o[kLetras[col]] = c.columnas[col];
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
