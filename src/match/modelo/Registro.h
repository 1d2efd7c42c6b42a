#pragma once
// The inputs of a match, recorded by the model with their times, in a compact versioned encoding; and the
// replay that runs the model from a set-up and those inputs and says what score they give, or why they
// cannot be a match the model played. The server verifies a posted score with `VerificaPartida`.
//
// Encoding (version 1), bytes: 'L' 'M' version, the input count (unsigned LEB128), then per input its kind
// (one byte), the microseconds since the previous input (LEB128) and, for a daub, a box or a golden-ball
// pick, one byte of arguments (daub: card << 6 | column << 3 | index). At most `kMaxEntradas` inputs and
// `kMaxBytesRegistro` bytes; anything else is refused. The text form is the same bytes in base64.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "match/modelo/Partida.h"

namespace partida {

constexpr uint8_t kVersionRegistro = 1;
constexpr size_t kMaxEntradas = 4000;
constexpr size_t kMaxBytesRegistro = 4 + kMaxEntradas * 6;
constexpr size_t kMaxTextoRegistro = (kMaxBytesRegistro + 2) / 3 * 4;

std::string CodificaEntradas(const std::vector<Entrada>& entradas);
bool DecodificaEntradas(std::string_view datos, std::vector<Entrada>& entradas,
                        std::string* motivo = nullptr);
std::string CodificaEntradasTexto(const std::vector<Entrada>& entradas);
bool DecodificaEntradasTexto(std::string_view texto, std::vector<Entrada>& entradas,
                             std::string* motivo = nullptr);

struct Repeticion {
    bool aceptada = false;
    std::string motivo;   // why it was refused
    Resumen resumen;      // the score lines the inputs gave
    int puntosRival = 0;  // the rival's simulated final score
    int entradas = 0;     // inputs applied
};

// Runs the model from `config` through `entradas` (times never going back, none after the end) and on
// until the match ends. Refused when an input cannot have been made in that match.
Repeticion RepitePartida(const Configuracion& config, const std::vector<Entrada>& entradas);

// Decodes `datos` (text form), replays it and compares the score lines with `declarado`, line by line.
Repeticion VerificaPartida(const Configuracion& config, std::string_view datosTexto,
                           const Resumen& declarado);
// The same against a posted score alone (the score post carries no lines).
Repeticion VerificaPuntos(const Configuracion& config, std::string_view datosTexto, int puntos);

}  // namespace partida
