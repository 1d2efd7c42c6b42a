#pragma once
// Every key the game keeps in the per-device preference store, defined once with its type and the value
// read when the key is absent. Readers and writers go through these objects, never through a bare string:
//
//   pref::casinoElegido.Set(3);
//   int cartones = pref::numeroCartones.GetOr(1);      // a screen that gives its own default
//   if (!pref::Tutorial1.Exists()) ...
//   pref::partidaGanada.Set(casino, pref::partidaGanada.Get(casino) + 1);   // "partidaGanada" + casino
//
// Keys marked SaveAtOnce are flushed to storage right after every write.
#include <array>
#include <string>
#include <string_view>

#include "platform/Preferences.h"

namespace pref {

enum class PrefType { Int, Float, String };
enum class Flush { Later, SaveAtOnce };

// Describes one key (or one key family) for the catalogue below.
struct PrefInfo {
    std::string_view key;  // the key, or the prefix of a family
    PrefType type;
    std::string_view absent;  // the absent value as text, for diagnostics
    bool family;              // key = prefix + a number or a name
};

class IntPref {
public:
    constexpr IntPref(std::string_view key_, int absent_, Flush flush_ = Flush::Later)
        : key(key_), absent(absent_), flush(flush_) {}
    std::string_view Key() const { return key; }
    int Absent() const { return absent; }
    int Get() const { return lm::Prefs::GetInt(key, absent); }
    // For a reader that gives its own default in place of the catalogue's.
    int GetOr(int fallback) const { return lm::Prefs::GetInt(key, fallback); }
    void Set(int value) const {
        lm::Prefs::SetInt(key, value);
        if (flush == Flush::SaveAtOnce) lm::Prefs::Save();
    }
    int Add(int delta) const {
        int value = Get() + delta;
        Set(value);
        return value;
    }
    bool Exists() const { return lm::Prefs::HasKey(key); }
    void Delete() const { lm::Prefs::DeleteKey(key); }
    constexpr PrefInfo Info(std::string_view absentText) const {
        return {key, PrefType::Int, absentText, false};
    }

private:
    std::string_view key;
    int absent;
    Flush flush;
};

class FloatPref {
public:
    constexpr FloatPref(std::string_view key_, float absent_, Flush flush_ = Flush::Later)
        : key(key_), absent(absent_), flush(flush_) {}
    std::string_view Key() const { return key; }
    float Absent() const { return absent; }
    float Get() const { return lm::Prefs::GetFloat(key, absent); }
    float GetOr(float fallback) const { return lm::Prefs::GetFloat(key, fallback); }
    void Set(float value) const {
        lm::Prefs::SetFloat(key, value);
        if (flush == Flush::SaveAtOnce) lm::Prefs::Save();
    }
    bool Exists() const { return lm::Prefs::HasKey(key); }
    void Delete() const { lm::Prefs::DeleteKey(key); }
    constexpr PrefInfo Info(std::string_view absentText) const {
        return {key, PrefType::Float, absentText, false};
    }

private:
    std::string_view key;
    float absent;
    Flush flush;
};

class StringPref {
public:
    constexpr StringPref(std::string_view key_, std::string_view absent_, Flush flush_ = Flush::Later)
        : key(key_), absent(absent_), flush(flush_) {}
    std::string_view Key() const { return key; }
    std::string_view Absent() const { return absent; }
    std::string Get() const { return lm::Prefs::GetString(key, absent); }
    std::string GetOr(std::string_view fallback) const { return lm::Prefs::GetString(key, fallback); }
    void Set(std::string_view value) const {
        lm::Prefs::SetString(key, value);
        if (flush == Flush::SaveAtOnce) lm::Prefs::Save();
    }
    bool Exists() const { return lm::Prefs::HasKey(key); }
    void Delete() const { lm::Prefs::DeleteKey(key); }
    constexpr PrefInfo Info(std::string_view absentText) const {
        return {key, PrefType::String, absentText, false};
    }

private:
    std::string_view key;
    std::string_view absent;
    Flush flush;
};

// Keys made of a fixed prefix and a number or a name ("Booster" + 3, "partidaGanada" + casino, a milestone).
class IntPrefFamily {
public:
    constexpr IntPrefFamily(std::string_view prefix_, int absent_, Flush flush_ = Flush::Later)
        : prefix(prefix_), absent(absent_), flush(flush_) {}
    std::string Key(int n) const { return std::string(prefix) + std::to_string(n); }
    std::string Key(std::string_view suffix) const { return std::string(prefix) + std::string(suffix); }
    int Absent() const { return absent; }
    template <typename S>
    int Get(const S& suffix) const {
        return lm::Prefs::GetInt(Key(suffix), absent);
    }
    template <typename S>
    void Set(const S& suffix, int value) const {
        lm::Prefs::SetInt(Key(suffix), value);
        if (flush == Flush::SaveAtOnce) lm::Prefs::Save();
    }
    template <typename S>
    bool Exists(const S& suffix) const {
        return lm::Prefs::HasKey(Key(suffix));
    }
    template <typename S>
    void Delete(const S& suffix) const {
        lm::Prefs::DeleteKey(Key(suffix));
    }
    constexpr PrefInfo Info(std::string_view absentText) const {
        return {prefix, PrefType::Int, absentText, true};
    }

private:
    std::string_view prefix;
    int absent;
    Flush flush;
};

// ---- Backend client and start-up ----
inline constexpr IntPref sesion{"sesion", 0};
inline constexpr IntPref sesiones{"sesiones", 0};
inline constexpr IntPref dayOne{"dayOne", 0};
inline constexpr IntPref monthOne{"monthOne", 0};
inline constexpr IntPref yearOne{"yearOne", 0};
inline constexpr IntPref diaInvitar{"diaInvitar", 0};
inline constexpr IntPref InvitarYaSacado{"InvitarYaSacado", 0};
inline constexpr StringPref tokenFCM{"tokenFCM", ""};  // presence tested first
inline constexpr IntPref nombreYaCambiado{"nombreYaCambiado", 0};
inline constexpr IntPref partidasCambioDeNombre{"partidasCambioDeNombre", 0};
inline constexpr IntPref marcador{"marcador", 0};
inline constexpr IntPref casinoElegido{"casinoElegido", 0};
// Absent reads 0; the screens that give a default of 1 read it with GetOr(1).
inline constexpr IntPref numeroCartones{"numeroCartones", 0};
inline constexpr IntPref tipoPartida{"tipoPartida", 0};  // the classic home's kind of match
inline constexpr IntPref GamesPlayed{"GamesPlayed", 0};
inline constexpr IntPref Tutorial1{"Tutorial1", 0};  // presence tested
inline constexpr IntPref Tutorial2{"Tutorial2", 0};  // presence tested
inline constexpr IntPref Tutorial3{"Tutorial3", 0};  // presence tested
inline constexpr IntPref TutorialInicio{"TutorialInicio", 0};
inline constexpr IntPref focusOnCasino{"focusOnCasino", 0};
inline constexpr IntPref buscarRival{"buscarRival", 0};  // presence tested
inline constexpr IntPref misionVolverARecoger1{"misionVolverARecoger1", 0};
inline constexpr IntPref misionVolverARecoger2{"misionVolverARecoger2", 0};
inline constexpr IntPref misionVolverARecoger3{"misionVolverARecoger3", 0};
// "misionVolverARecoger" + 1..3 for code that walks the three missions by number.
inline constexpr IntPrefFamily misionVolverARecoger{"misionVolverARecoger", 0};

// ---- The match ----
inline constexpr IntPrefFamily Booster{"Booster", 0};  // "Booster1" .. "Booster8": booster code in that box
inline constexpr StringPref cadenaBoosters{"cadenaBoosters", ""};
inline constexpr IntPref videoBoosterVistos{"videoBoosterVistos", 0};
inline constexpr IntPref number_boosters_not_used{"number_boosters_not_used", 0};
inline constexpr IntPref Tutorial{"Tutorial", 0};
// "Tutorial" + step number, written by the match tutorial for each step it completes.
inline constexpr IntPrefFamily TutorialPaso{"Tutorial", 0};
inline constexpr IntPref TutorialSenalarBooster{
    "TutorialSe\xC3\xB1"
    "alarBooster",
    0};                                                            // presence tested
inline constexpr IntPref tutorialBooster2{"tutorialBooster2", 0};  // presence tested
inline constexpr IntPref mostrarGato{"mostrarGato", 0};            // presence tested
inline constexpr IntPref PrimeraVezBolaDeOro{"PrimeraVezBolaDeOro", 0};
inline constexpr IntPref PrimeraVezMarcaLibre{"PrimeraVezMarcaLibre", 0};
inline constexpr IntPref PrimeraVezPuntos{"PrimeraVezPuntos", 0};
inline constexpr IntPref PrimeraVezTiempo{"PrimeraVezTiempo", 0};
inline constexpr IntPref bolaDeOroDobleTutorial{"bolaDeOroDobleTutorial", 0};
inline constexpr IntPref dobleExperienciaTutorial{"dobleExperienciaTutorial", 0};
inline constexpr IntPref recargaAutomaticaTutorial{"recargaAutomaticaTutorial", 0};
inline constexpr IntPref tiempoEpicoTutorial{"tiempoEpicoTutorial", 0};
inline constexpr IntPref triplePuntosTutorial{"triplePuntosTutorial", 0};
inline constexpr IntPref inventarioBooster{"inventarioBooster", 0};
inline constexpr IntPref tutorialBoostersObligatorios{"tutorialBoostersObligatorios", 0};
inline constexpr IntPref primerBingo{"primerBingo", 0};
inline constexpr IntPref primeras5{"primeras5", 0};
inline constexpr IntPref misionBingosDiarios{"misionBingosDiarios", 0};
inline constexpr IntPref misionRuletaDiaria{"misionRuletaDiaria", 0};  // visits to the wheel
inline constexpr IntPref misionBoosterUsadoDiario{"misionBoosterUsadoDiario", 0};
inline constexpr IntPref misionPartidasJugadasDiarias{"misionPartidasJugadasDiarias", 0};
inline constexpr IntPref misionPuntosPorPartida{"misionPuntosPorPartida", 0};
inline constexpr IntPref misionModo2Cartones{"misionModo2Cartones", 0};
inline constexpr IntPref misionModo3Cartones{"misionModo3Cartones", 0};
inline constexpr IntPref misionBoostersGratisDiarios{"misionBoostersGratisDiarios", 0};
inline constexpr StringPref LastLoginDate{"LastLoginDate", ""};  // "yyyy-MM-dd"
inline constexpr StringPref misionFechaLastLoginDate{"misionFechaLastLoginDate",
                                                     ""};  // today, as the daily check saw it

// ---- Islands, home, daily missions and results ----
inline constexpr IntPrefFamily primeraVezCasino{"primeraVezCasino", 0};        // + 3 .. 10
inline constexpr IntPref islaTutorialInventario{"islaTutorialInventario", 0};  // presence tested
inline constexpr IntPref Tutorial2Cartones{"Tutorial2Cartones", 0};
inline constexpr IntPref TutorialBoosters{"TutorialBoosters", 0};
inline constexpr IntPref misionDiasConsecutivos{"misionDiasConsecutivos", 1};
inline constexpr IntPref misionDiariaCompletada{"misionDiariaCompletada", 0};
inline constexpr IntPref misionPartidasGanadasDiarias{"misionPartidasGanadasDiarias", 0};
inline constexpr IntPref misionPartidasPerdidasDiarias{"misionPartidasPerdidasDiarias", 0};
inline constexpr IntPref misionDesbloqueaCasinoDiario{"misionDesbloqueaCasinoDiario", 0};  // unlocks started
inline constexpr IntPref misionUsuarioRetado{"misionUsuarioRetado",
                                             0};  // challenges started from a ranking row
inline constexpr IntPref partidasGanadasRequeridas{"partidasGanadasRequeridas", 0};
inline constexpr IntPref yaPuedesDaily{"yaPuedesDaily", 0};
inline constexpr IntPrefFamily partidaGanada{"partidaGanada", 0};  // + casino
inline constexpr IntPref diaImagen{"diaImagen", 0};
inline constexpr IntPref first_game{"first_game", 0};
inline constexpr IntPref partidaJugada{"partidaJugada", 0};
inline constexpr IntPref partidaJugadaPubli{"partidaJugadaPubli", 0};  // scores sent

// ---- Economy, social and services ----
inline constexpr StringPref tiempo_videos_tragaperras{"tiempo_videos_tragaperras", ""};  // presence tested
inline constexpr IntPref configMusica{"configMusica", 0};
// The seasonal event's icon name; its reader supplies the configured default through GetOr.
inline constexpr StringPref icon{"icon", ""};
inline constexpr IntPref first_open{"first_open", 0};
inline constexpr IntPref first_game_finished{"first_game_finished", 0};
inline constexpr IntPref second_game_finished{"second_game_finished", 0};
inline constexpr IntPref videosVistos{"videosVistos", 0};
inline constexpr IntPref interVistos{"interVistos", 0};
inline constexpr IntPref name_request{"name_request", 0};
inline constexpr IntPrefFamily isla{"isla", 0};      // + island
inline constexpr IntPrefFamily casino{"casino", 0};  // + casino
// One key per analytics milestone name ("first_launch", "unlock_casino_3", ...); presence tested.
inline constexpr IntPrefFamily milestone{"", 0, Flush::SaveAtOnce};
inline constexpr FloatPref TotalPlayTime{"TotalPlayTime", 0, Flush::SaveAtOnce};
inline constexpr IntPref juegoValorado{"juegoValorado", 0};
inline constexpr IntPrefFamily rateSacado{"rateSacado", 0};  // + casino
inline constexpr StringPref language{"language", ""};        // presence tested
// Volumes read 1 on the settings screens; the sound system may read them with its own default (GetOr).
inline constexpr FloatPref volumenMusica{"volumenMusica", 1};
inline constexpr FloatPref volumenEfectos{"volumenEfectos", 1};

// The whole catalogue, for diagnostics and for the check that no key is defined twice.
inline constexpr std::array kCatalogue{
    sesion.Info("0"),
    sesiones.Info("0"),
    dayOne.Info("0"),
    monthOne.Info("0"),
    yearOne.Info("0"),
    diaInvitar.Info("0"),
    InvitarYaSacado.Info("0"),
    tokenFCM.Info("(presence)"),
    nombreYaCambiado.Info("0"),
    partidasCambioDeNombre.Info("0"),
    marcador.Info("0"),
    casinoElegido.Info("0"),
    numeroCartones.Info("0"),
    tipoPartida.Info("0"),
    GamesPlayed.Info("0"),
    Tutorial1.Info("(presence)"),
    Tutorial2.Info("(presence)"),
    Tutorial3.Info("(presence)"),
    TutorialInicio.Info("0"),
    focusOnCasino.Info("0"),
    buscarRival.Info("(presence)"),
    misionVolverARecoger.Info("0"),
    Booster.Info("0"),
    cadenaBoosters.Info(""),
    videoBoosterVistos.Info("0"),
    number_boosters_not_used.Info("0"),
    Tutorial.Info("0"),
    TutorialSenalarBooster.Info("(presence)"),
    tutorialBooster2.Info("(presence)"),
    mostrarGato.Info("(presence)"),
    PrimeraVezBolaDeOro.Info("0"),
    PrimeraVezMarcaLibre.Info("0"),
    PrimeraVezPuntos.Info("0"),
    PrimeraVezTiempo.Info("0"),
    bolaDeOroDobleTutorial.Info("0"),
    dobleExperienciaTutorial.Info("0"),
    recargaAutomaticaTutorial.Info("0"),
    tiempoEpicoTutorial.Info("0"),
    triplePuntosTutorial.Info("0"),
    inventarioBooster.Info("0"),
    tutorialBoostersObligatorios.Info("0"),
    primerBingo.Info("0"),
    primeras5.Info("0"),
    misionBingosDiarios.Info("0"),
    misionRuletaDiaria.Info("0"),
    misionBoosterUsadoDiario.Info("0"),
    misionPartidasJugadasDiarias.Info("0"),
    misionPuntosPorPartida.Info("0"),
    misionModo2Cartones.Info("0"),
    misionModo3Cartones.Info("0"),
    misionBoostersGratisDiarios.Info("0"),
    LastLoginDate.Info(""),
    misionFechaLastLoginDate.Info(""),
    primeraVezCasino.Info("0"),
    islaTutorialInventario.Info("(presence)"),
    Tutorial2Cartones.Info("0"),
    TutorialBoosters.Info("0"),
    misionDiasConsecutivos.Info("1"),
    misionDiariaCompletada.Info("0"),
    misionPartidasGanadasDiarias.Info("0"),
    misionPartidasPerdidasDiarias.Info("0"),
    misionDesbloqueaCasinoDiario.Info("0"),
    misionUsuarioRetado.Info("0"),
    partidasGanadasRequeridas.Info("0"),
    yaPuedesDaily.Info("0"),
    partidaGanada.Info("0"),
    diaImagen.Info("0"),
    first_game.Info("0"),
    partidaJugada.Info("0"),
    partidaJugadaPubli.Info("0"),
    tiempo_videos_tragaperras.Info("(presence)"),
    configMusica.Info("0"),
    icon.Info("(configured)"),
    first_open.Info("0"),
    first_game_finished.Info("0"),
    second_game_finished.Info("0"),
    videosVistos.Info("0"),
    interVistos.Info("0"),
    name_request.Info("0"),
    isla.Info("0"),
    casino.Info("0"),
    TotalPlayTime.Info("0"),
    juegoValorado.Info("0"),
    rateSacado.Info("0"),
    language.Info("(presence)"),
    volumenMusica.Info("1"),
    volumenEfectos.Info("1"),
};

}  // namespace pref
