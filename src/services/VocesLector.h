#pragma once
// The number caller's clips: for each of seven languages, 75 number clips indexed by the number and
// eight single clips (final countdown 3-2-1, go, bingo, start countdown 3-2-1). Any language other
// than the six named ones is sung in English. LectorNumeros picks its clips here and plays them on its
// own channel.
#include <array>
#include <string>
#include <string_view>

#include "platform/Audio.h"

class VocesLector {
public:
    enum class Palabra { Tres, Dos, Uno, Vamos, Bingo, TresEmpezar, DosEmpezar, UnoEmpezar };
    static constexpr int kNumeros = 75;
    static constexpr int kPalabras = 8;

    // The seven voice languages: "Spanish", "French", "German", "Italian", "Portuguese", "Japanese",
    // "English".
    static const std::array<std::string_view, 7>& Idiomas();
    // The voice language for a stored "language" value: itself when it is one of the six, else "English".
    static std::string_view IdiomaVoz(std::string_view idioma);

    // Asset name of number clip n (1..75) of the language; empty for numbers outside 1..75.
    static std::string ClipNumero(std::string_view idioma, int numero);
    // Asset name of a single clip of the language.
    static std::string ClipPalabra(std::string_view idioma, Palabra palabra);
    // The clip's name in the caller's table ("tresFrances", "threeInit", "bingoEnglish", ...).
    static std::string NombrePalabra(std::string_view idioma, Palabra palabra);
    // The number array's name in the caller's table ("numeros", "numerosFrances", ..., "numerosEnglish").
    static std::string NombreNumeros(std::string_view idioma);

    // Plays a clip once on the caller's channel; false when the clip is missing (logged once, silence).
    static bool Reproduce(lm::AudioChannel& canal, const std::string& clip);
};
