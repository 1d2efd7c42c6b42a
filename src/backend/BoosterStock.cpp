/*
 * Keeps the booster counters: fills them from a server reply and spends them one use at a time.
 * Access by code goes through UsosDeBooster, whose table fixes which counter a code means.
 */
#include "backend/BoosterStock.h"

#include "backend/ReplyJson.h"

namespace player {

const int* BoosterStock::UsosDeBooster(int codigo) const {
    // The position is the code minus one: code 7 reads counters[6], usosBolaDeOroDoble.
    const int* counters[] = {&usosBolaDeOro,      &usosMarcaLibre,   &usosDoblePuntos,
                             &usosTiempo,         &usosTiempoEpico,  &usosDobleExp,
                             &usosBolaDeOroDoble, &usosTriplePuntos, &usosRecargaAutomatica};
    if (codigo < 1 || codigo > 9) return nullptr;
    return counters[codigo - 1];
}

int* BoosterStock::UsosDeBooster(int codigo) {
    return const_cast<int*>(static_cast<const BoosterStock*>(this)->UsosDeBooster(codigo));
}

// Counts are replaced, not added, and a code absent from the list keeps its old count.
void BoosterStock::AsignaBoosters(const lm::Json& boosterList) {
    if (!boosterList.is_array()) return;
    for (const lm::Json& entry : boosterList) {
        int codigo = lm::JsonToInt(reply::Field(entry, "id"), "boosters.id");
        int* counter = UsosDeBooster(codigo);
        if (!counter) continue;
        *counter = lm::JsonToInt(reply::Field(entry, "uses"), "boosters.uses");
    }
}

void BoosterStock::Apply(const lm::Json& user, bool boosterList, bool uses) {
    if (boosterList) {
        const lm::Json& list = reply::Field(user, "boosters");
        if (list.is_array()) boosters = list;
        AsignaBoosters(list);
    }
    if (uses) usosBooster = lm::JsonToInt(reply::Field(user, "booster_uses"), "user.booster_uses");
}

// Codes are tried in ascending order: with codes 1 and 2 empty and code 3 at 2, code 3 drops to 1
// and 3 is returned.
int BoosterStock::GastaUnUso() {
    int codigo = 0;
    for (int c = 1; c <= 9 && codigo == 0; ++c) {
        int* usos = UsosDeBooster(c);
        if (usos && *usos > 0) {
            --*usos;
            codigo = c;
        }
    }
    usosBooster -= 1;
    return codigo;
}

}  // namespace player
