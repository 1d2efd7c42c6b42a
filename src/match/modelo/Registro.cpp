/*
 * Turns recorded inputs into bytes or base64 text and back, and plays a list through a fresh
 * `Partida` to see what score it yields. Verification goes one way: text to bytes, bytes to
 * inputs, inputs through the model, then the model's figures against the claimed ones. A failure
 * at one stage ends the chain, and its reason travels back in `motivo`. The encoder and decoder
 * must agree byte for byte, because nothing in the data marks where one input ends and the next
 * begins.
 */
#include "match/modelo/Registro.h"

#include <array>

namespace partida {

namespace {

// 3,600,000,000 microseconds do not fit in 32 bits, hence the `LL`. The decoder and the replay
// share this limit.
constexpr int64_t kMaxPausaFinal =
    3600LL * 1000000;  // the longest gap between inputs, and the run-on after the last

// Returning false lets a caller refuse in a single return statement; with a null `motivo` the
// reason is dropped.
bool Falla(std::string* motivo, std::string texto) {
    if (motivo) *motivo = std::move(texto);
    return false;
}

// Both the encoder and the decoder ask this, so an argument byte is written and read for the same
// kinds; a disagreement would shift every byte after it.
bool LlevaArgumento(TipoEntrada t) {
    return t == TipoEntrada::marcar || t == TipoEntrada::caja || t == TipoEntrada::elegirBolaDeOro;
}

// Low seven bits go first, with the high bit meaning that more follow: 300 becomes AC 02. Zero
// still takes one byte.
void EscribeVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Fails when the data runs out or when ten bytes pass without a final one. `pos` has moved even on
// failure. AC 02 gives 44 + (2 << 7) = 300.
bool LeeVarint(std::string_view d, size_t& pos, uint64_t& v) {
    v = 0;
    for (int desplazamiento = 0; desplazamiento < 64; desplazamiento += 7) {
        if (pos >= d.size()) return false;
        const auto byte = static_cast<uint8_t>(d[pos++]);
        v |= static_cast<uint64_t>(byte & 0x7F) << desplazamiento;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// '=' also gives -1, so the text decoder must deal with padding before it calls this.
int ValorBase64(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string CodificaEntradas(const std::vector<Entrada>& entradas) {
    std::string out{'L', 'M', static_cast<char>(kVersionRegistro)};
    EscribeVarint(out, entradas.size());
    int64_t anterior = 0;
    for (const Entrada& e : entradas) {
        out.push_back(static_cast<char>(e.tipo));
        // A time that goes back is stored as a zero gap, since a negative one would turn into a
        // huge unsigned number. Times 1000, 900, 1200 are written as 1000, 0, 200 and read back as
        // 1000, 1000, 1200.
        EscribeVarint(out, static_cast<uint64_t>(std::max<int64_t>(0, e.tiempoUs - anterior)));
        anterior = std::max(anterior, e.tiempoUs);
        // Two bits for `a` and three each for `b` and `c`: 2, 4, 3 pack to 128 + 32 + 3 = 163.
        // Higher bits are masked off so that one field cannot spill into another.
        if (e.tipo == TipoEntrada::marcar)
            out.push_back(static_cast<char>((e.a & 3) << 6 | (e.b & 7) << 3 | (e.c & 7)));
        else if (LlevaArgumento(e.tipo))
            out.push_back(static_cast<char>(e.a));
    }
    return out;
}

// On failure `entradas` may hold the inputs read before the fault, so use it only when this
// returns true.
bool DecodificaEntradas(std::string_view d, std::vector<Entrada>& entradas, std::string* motivo) {
    entradas.clear();
    if (d.size() > kMaxBytesRegistro) return Falla(motivo, "the input list is too large");
    // Three header bytes and at least one count byte; the size test comes first because the
    // indexing relies on it.
    if (d.size() < 4 || d[0] != 'L' || d[1] != 'M') return Falla(motivo, "not an input list");
    if (static_cast<uint8_t>(d[2]) != kVersionRegistro) return Falla(motivo, "unknown input list version");
    size_t pos = 3;
    uint64_t cuenta = 0;
    if (!LeeVarint(d, pos, cuenta)) return Falla(motivo, "the input list is cut short");
    // Checked before the reserve, so that a count read from the data cannot ask for unbounded
    // memory.
    if (cuenta > kMaxEntradas) return Falla(motivo, "too many inputs");
    entradas.reserve(static_cast<size_t>(cuenta));
    int64_t tiempo = 0;
    for (uint64_t i = 0; i < cuenta; ++i) {
        if (pos >= d.size()) return Falla(motivo, "the input list is cut short");
        const auto tipo = static_cast<uint8_t>(d[pos++]);
        if (tipo >= kTiposEntrada) return Falla(motivo, "unknown input kind");
        uint64_t delta = 0;
        // The bound also keeps the running time in range: 4000 gaps of an hour are 1.44e13
        // microseconds, far below the 64-bit limit.
        if (!LeeVarint(d, pos, delta) || delta > static_cast<uint64_t>(kMaxPausaFinal))
            return Falla(motivo, "bad input time");
        Entrada e;
        e.tipo = static_cast<TipoEntrada>(tipo);
        tiempo += static_cast<int64_t>(delta);
        e.tiempoUs = tiempo;
        if (LlevaArgumento(e.tipo)) {
            if (pos >= d.size()) return Falla(motivo, "the input list is cut short");
            const auto arg = static_cast<uint8_t>(d[pos++]);
            if (e.tipo == TipoEntrada::marcar) {
                // Undoes the packing: 163 gives 163 >> 6 = 2, (163 >> 3) & 7 = 4 and 163 & 7 = 3.
                e.a = arg >> 6;
                e.b = (arg >> 3) & 7;
                e.c = arg & 7;
            } else {
                e.a = arg;
            }
        }
        entradas.push_back(e);
    }
    // The count and the length must agree exactly, so extra bytes cannot ride along unnoticed.
    if (pos != d.size()) return Falla(motivo, "trailing bytes after the inputs");
    return true;
}

std::string CodificaEntradasTexto(const std::vector<Entrada>& entradas) {
    const std::string b = CodificaEntradas(entradas);
    std::string out;
    out.reserve((b.size() + 2) / 3 * 4);
    for (size_t i = 0; i < b.size(); i += 3) {
        // Without the unsigned cast, a byte of 0x80 or more could be sign-extended where `char` is
        // signed and overwrite the other bits of the group.
        uint32_t v = static_cast<uint8_t>(b[i]) << 16;
        if (i + 1 < b.size()) v |= static_cast<uint8_t>(b[i + 1]) << 8;
        if (i + 2 < b.size()) v |= static_cast<uint8_t>(b[i + 2]);
        out.push_back(kBase64[(v >> 18) & 63]);
        out.push_back(kBase64[(v >> 12) & 63]);
        // A last group of one byte ends in "==", one of two bytes in "=". An empty list is 4
        // bytes, so 8 characters.
        out.push_back(i + 1 < b.size() ? kBase64[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < b.size() ? kBase64[v & 63] : '=');
    }
    return out;
}

bool DecodificaEntradasTexto(std::string_view texto, std::vector<Entrada>& entradas, std::string* motivo) {
    entradas.clear();
    if (texto.size() > kMaxTextoRegistro) return Falla(motivo, "the input list is too large");
    // Empty text passes this test and is refused later by `DecodificaEntradas` as too short.
    if (texto.size() % 4 != 0) return Falla(motivo, "the input list is not base64");
    std::string b;
    b.reserve(texto.size() / 4 * 3);
    for (size_t i = 0; i < texto.size(); i += 4) {
        std::array<int, 4> v{};
        int relleno = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = texto[i + k];
            // Padding counts only in the last two places of the final group; elsewhere '=' falls
            // through and is refused as a bad character.
            if (c == '=' && i + 4 == texto.size() && k >= 2) {
                ++relleno;
                v[k] = 0;
                continue;
            }
            // Once padding has begun, a data character is refused too, as in "TE=0".
            if (relleno > 0 || (v[k] = ValorBase64(c)) < 0)
                return Falla(motivo, "the input list is not base64");
        }
        const uint32_t x = v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3];
        b.push_back(static_cast<char>(x >> 16));
        // Each '=' removes one output byte: "TE0=" gives just 'L' and 'M'.
        if (relleno < 2) b.push_back(static_cast<char>((x >> 8) & 0xFF));
        if (relleno < 1) b.push_back(static_cast<char>(x & 0xFF));
    }
    return DecodificaEntradas(b, entradas, motivo);
}

Repeticion RepitePartida(const Configuracion& config, const std::vector<Entrada>& entradas) {
    Repeticion r;
    // A caller may pass a list that did not come from the decoder, so the limit is checked here as
    // well.
    if (entradas.size() > kMaxEntradas) {
        r.motivo = "too many inputs";
        return r;
    }
    Partida p(config);
    p.SinEventos();
    for (size_t i = 0; i < entradas.size(); ++i) {
        const Entrada& e = entradas[i];
        // Positions in the reason count from 1. `r.entradas` keeps the number of inputs applied
        // before the refused one.
        auto rehusa = [&](const std::string& porque) {
            r.motivo = "input " + std::to_string(i + 1) + " at " + std::to_string(e.tiempoUs / 1000) +
                       " ms: " + porque;
            return r;
        };
        if (e.tiempoUs < p.TiempoUs()) return rehusa("inputs out of order");
        if (e.tiempoUs - p.TiempoUs() > kMaxPausaFinal) return rehusa("a gap no match has");
        // The clock moves first, so the input meets the match as it stands at that moment; if the
        // match ends on the way, the input is refused.
        p.AvanzaHastaUs(e.tiempoUs);
        if (p.Terminada()) return rehusa("the match had already ended");
        std::string porque;
        if (!p.Aplica(e, &porque)) return rehusa(porque);
        ++r.entradas;
    }
    p.AvanzaHastaUs(p.TiempoUs() + kMaxPausaFinal);
    // Filled in before the end check, so these figures are present even when the match is refused
    // for not ending.
    r.resumen = p.ResumenPartida();
    r.puntosRival = p.PuntosRival();
    if (!p.Terminada()) {
        r.motivo = "the match never ends after its last input";
        return r;
    }
    r.aceptada = true;
    return r;
}

namespace {
// `a` is the replay and `b` the claim, as the wording of the reasons assumes. An empty string
// means they agree. Rows are tried in order, so a differing part is reported before the total
// score.
std::string PrimeraDiferencia(const Resumen& a, const Resumen& b) {
    struct Linea {
        const char* nombre;
        int Resumen::*campo;
    };
    static constexpr Linea kLineas[] = {
        {"daubs", &Resumen::marcasCorrectas},
        {"daub points", &Resumen::marcasCorrectasPuntos},
        {"speed bonuses", &Resumen::bonificacionesVelocidad},
        {"speed bonus points", &Resumen::bonificacionesVelocidadPuntos},
        {"bingos", &Resumen::bingosTotales},
        {"bingo points", &Resumen::bingosTotalesPuntos},
        {"multibingos", &Resumen::multibingosTotales},
        {"multibingo points", &Resumen::multibingosTotalesPuntos},
        {"double-points boosters", &Resumen::bonificacionesDoblesPuntos},
        {"double-points bonus", &Resumen::bonificacionesDobles},
        {"penalties", &Resumen::penalizaciones},
        {"penalty points", &Resumen::penalizacionesPuntos},
        {"score", &Resumen::puntosAcumulados},
    };
    for (const Linea& l : kLineas)
        if (a.*l.campo != b.*l.campo)
            return std::string(l.nombre) + ": the inputs give " + std::to_string(a.*l.campo) + ", not " +
                   std::to_string(b.*l.campo);
    if (a.partidaQuitada != b.partidaQuitada)
        return a.partidaQuitada ? "the inputs quit" : "the inputs play on";
    return {};
}
}  // namespace

namespace {
Repeticion Repite(const Configuracion& config, std::string_view datosTexto) {
    Repeticion r;
    std::vector<Entrada> entradas;
    if (!DecodificaEntradasTexto(datosTexto, entradas, &r.motivo)) return r;
    return RepitePartida(config, entradas);
}
}  // namespace

// A refused replay keeps its own reason; the score is compared only after acceptance. On a
// mismatch `resumen` still holds what the inputs gave.
Repeticion VerificaPuntos(const Configuracion& config, std::string_view datosTexto, int puntos) {
    Repeticion r = Repite(config, datosTexto);
    if (r.aceptada && r.resumen.puntosAcumulados != puntos) {
        r.aceptada = false;
        r.motivo = "score: the inputs give " + std::to_string(r.resumen.puntosAcumulados) + ", not " +
                   std::to_string(puntos);
    }
    return r;
}

Repeticion VerificaPartida(const Configuracion& config, std::string_view datosTexto,
                           const Resumen& declarado) {
    Repeticion r = Repite(config, datosTexto);
    if (!r.aceptada) return r;
    if (std::string diferencia = PrimeraDiferencia(r.resumen, declarado); !diferencia.empty()) {
        r.aceptada = false;
        r.motivo = diferencia;
    }
    return r;
}

}  // namespace partida
