/*
 * Writes the client's set-up values in a fixed order and reads them back by position, so a change
 * to one function needs the same change in the other and in kValores. The reader parses and checks
 * the whole line first and writes to the configuration last, which leaves it untouched on failure.
 */
#include "match/modelo/ConfiguracionDeclarada.h"

#include <charconv>
#include <vector>

namespace partida {

namespace {

// 1 for games, 3 boxes, 1 for uses, 9 stocks and 4 flags.
constexpr size_t kValores = 18;
constexpr int kMaxPartidas = 1000000;
constexpr int kMaxUsos = 1000000;

bool Falla(std::string* motivo, const char* texto) {
    if (motivo) *motivo = texto;
    return false;
}

bool EnRango(int v, int min, int max) {
    return v >= min && v <= max;
}

}  // namespace

std::string CodificaDeclaracion(const Configuracion& c) {
    std::string out = std::to_string(c.partidasJugadas);
    auto suma = [&out](int v) {
        out.push_back(',');
        out += std::to_string(v);
    };
    for (int caja : c.boostersElegidos)
        suma(caja);
    suma(c.usosBooster);
    // Starts at 1 because box code 0 means an empty box and has no stock.
    for (size_t k = 1; k < c.stockBoosters.size(); ++k)
        suma(c.stockBoosters[k]);
    suma(c.primeraPartida);
    suma(c.nuevoGamePlay);
    suma(c.cuentaAtrasMarcaLibre);
    suma(c.marcaLibreEsperaPrimeraVez);
    return out;
}

bool LeeDeclaracion(std::string_view texto, Configuracion& config, std::string* motivo) {
    std::vector<int> v;
    size_t pos = 0;
    // pos may equal the size, so a trailing comma leads to one more turn that fails on the empty
    // field. Reading stops at 19 values, enough to know the count is wrong.
    while (pos <= texto.size() && v.size() <= kValores) {
        const size_t fin = std::min(texto.find(',', pos), texto.size());
        int valor = 0;
        const char* inicio = texto.data() + pos;
        const auto [ptr, ec] = std::from_chars(inicio, texto.data() + fin, valor);
        // The whole field must be used up: "12x", an empty field, a leading space and a number too
        // large for an int are all refused.
        if (ec != std::errc() || ptr != texto.data() + fin || fin == pos)
            return Falla(motivo, "the set-up is not a list of numbers");
        v.push_back(valor);
        pos = fin + 1;
    }
    if (v.size() != kValores) return Falla(motivo, "the set-up has the wrong number of values");
    if (!EnRango(v[0], 0, kMaxPartidas)) return Falla(motivo, "games played out of range");
    for (int k = 1; k <= 3; ++k)
        if (!EnRango(v[k], 0, 9)) return Falla(motivo, "a box code out of range");
    // Index 4 is the uses left and 5 to 13 the stock of codes 1 to 9.
    for (int k = 4; k <= 13; ++k)
        if (!EnRango(v[k], 0, kMaxUsos)) return Falla(motivo, "booster uses out of range");
    for (int k = 14; k < 18; ++k)
        if (!EnRango(v[k], 0, 1)) return Falla(motivo, "a flag is not 0 or 1");
    config.partidasJugadas = v[0];
    for (int k = 0; k < 3; ++k)
        config.boostersElegidos[k] = v[1 + k];
    config.usosBooster = v[4];
    config.stockBoosters[0] = 0;
    for (int k = 1; k <= 9; ++k)
        config.stockBoosters[k] = v[4 + k];
    config.primeraPartida = v[14] == 1;
    config.nuevoGamePlay = v[15] == 1;
    config.cuentaAtrasMarcaLibre = v[16] == 1;
    config.marcaLibreEsperaPrimeraVez = v[17] == 1;
    return true;
}

}  // namespace partida
