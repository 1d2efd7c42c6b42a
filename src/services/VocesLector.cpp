/*
 * Maps a language and a number or word to the asset name of a voice clip, and plays such a clip on
 * a channel the caller owns. Lookups go through VozDe, which picks the table row; the Clip methods
 * then put the folder in front of the name from that row. There is no state besides the constant
 * table.
 */
#include "services/VocesLector.h"

namespace {

const std::string kVoices = "voices/";

// The views point at string literals, so they stay valid for the whole run.
struct Voz {
    std::string_view idioma;
    std::string_view numeros;
    std::array<std::string_view, VocesLector::kPalabras> palabras;  // in Palabra order
};

// The caller's table: one row per voice language; English is the last row and the fallback.
const std::array<Voz, 7> kVoces{{
    {"Spanish",
     "numeros",
     {"tres", "dos", "uno", "vamos", "bingo", "tresEmpezar", "dosEmpezar", "unoEmpezar"}},
    {"French",
     "numerosFrances",
     {"tresFrances", "dosFrances", "unoFrances", "vamosFrances", "bingoFrances", "tresEmpezarFrances",
      "dosEmpezarFrances", "unoEmpezarFrances"}},
    {"German",
     "numerosAleman",
     {"tresAleman", "dosAleman", "unoAleman", "vamosAleman", "bingoAleman", "tresEmpezarAleman",
      "dosEmpezarAleman", "unoEmpezarAleman"}},
    {"Italian",
     "numerosItaliano",
     {"tresItaliano", "dosItaliano", "unoItaliano", "vamosItaliano", "bingoItaliano", "tresEmpezarItaliano",
      "dosEmpezarItaliano", "unoEmpezarItaliano"}},
    {"Portuguese",
     "numerosPortugues",
     {"tresPortugues", "dosPortugues", "unoPortugues", "vamosPortugues", "bingoPortugues",
      "tresEmpezarPortugues", "dosEmpezarPortugues", "unoEmpezarPortugues"}},
    {"Japanese",
     "numerosJapones",
     {"tresJapones", "dosJapones", "unoJapones", "vamosJapones", "bingoJapones", "tresEmpezarJapones",
      "dosEmpezarJapones", "unoEmpezarJapones"}},
    {"English",
     "numerosEnglish",
     {"three", "two", "one", "go", "bingoEnglish", "threeInit", "twoInit", "oneInit"}},
}};

// The match is exact and case-sensitive: "French" finds its row, "french" falls through to
// English.
const Voz& VozDe(std::string_view idioma) {
    for (const Voz& voz : kVoces)
        if (voz.idioma == idioma) return voz;
    // Relies on English staying the last row; a new language must be inserted above it.
    return kVoces.back();
}

}  // namespace

const std::array<std::string_view, 7>& VocesLector::Idiomas() {
    // Built once, on the first call, so the returned reference stays valid and follows the table's
    // order.
    static const std::array<std::string_view, 7> idiomas = [] {
        std::array<std::string_view, 7> out;
        for (size_t i = 0; i < kVoces.size(); ++i)
            out[i] = kVoces[i].idioma;
        return out;
    }();
    return idiomas;
}

std::string_view VocesLector::IdiomaVoz(std::string_view idioma) {
    return VozDe(idioma).idioma;
}

std::string VocesLector::NombreNumeros(std::string_view idioma) {
    return std::string(VozDe(idioma).numeros);
}

std::string VocesLector::NombrePalabra(std::string_view idioma, Palabra palabra) {
    // The enum value is the index: TresEmpezar is 5, which gives "tresEmpezar" in the Spanish row.
    // Reordering Palabra means reordering all rows.
    return std::string(VozDe(idioma).palabras[static_cast<size_t>(palabra)]);
}

std::string VocesLector::ClipNumero(std::string_view idioma, int numero) {
    // For 0 or 76 the name is empty, and Reproduce then returns false without touching the
    // channel.
    if (numero < 1 || numero > kNumeros) return {};
    // French and 12 give "voices/numerosFrances_12".
    return kVoices + NombreNumeros(idioma) + "_" + std::to_string(numero);
}

std::string VocesLector::ClipPalabra(std::string_view idioma, Palabra palabra) {
    return kVoices + NombrePalabra(idioma, palabra);
}

bool VocesLector::Reproduce(lm::AudioChannel& canal, const std::string& clip) {
    if (clip.empty()) return false;
    // A missing clip is reported once by the audio backend and plays as silence.
    canal.PlayOneShot(clip);
    // Answers whether the asset exists, not whether playback has begun.
    return lm::Audio::Backend().HasClip(clip);
}
