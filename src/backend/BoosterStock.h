#pragma once
// Booster uses: the general uses the match's boosters draw on (`usosBooster`, shown on the top bars) and
// the stock of each booster code 1..9, as the server last gave them.
#include "platform/Json.h"

namespace player {

struct BoosterStock {
    int usosBooster = 0;
    lm::Json boosters = lm::Json::array();  // the server's list of {"id", "uses"}

    int usosBolaDeOro = 0;          // 1
    int usosMarcaLibre = 0;         // 2
    int usosDoblePuntos = 0;        // 3
    int usosTiempo = 0;             // 4
    int usosTiempoEpico = 0;        // 5
    int usosDobleExp = 0;           // 6
    int usosBolaDeOroDoble = 0;     // 7
    int usosTriplePuntos = 0;       // 8
    int usosRecargaAutomatica = 0;  // 9

    // Counter of booster code 1..9; null outside that range.
    const int* UsosDeBooster(int codigo) const;
    int* UsosDeBooster(int codigo);
    // Each {"id", "uses"} entry sets the counter of its code; unknown codes are skipped.
    void AsignaBoosters(const lm::Json& boosterList);
    // The "boosters" list and the "booster_uses" of a reply's "user" object, each when asked for.
    void Apply(const lm::Json& user, bool boosterList, bool uses);
    // One use of the first code that has any, taken when a booster fires in a match (the score reply
    // then brings the server's count). Gives the code, or 0 when none had a use.
    int GastaUnUso();
};

}  // namespace player
