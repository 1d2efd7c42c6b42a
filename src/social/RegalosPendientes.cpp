/*
 * Keeps the presents of this visit in step in memory: collecting one moves its id from the waiting
 * map to the collected set, which later arrivals are checked against.
 */
#include "social/RegalosPendientes.h"

void RegalosPendientes::Enviado(const std::string& userID) {
    if (!userID.empty()) enviados.insert(userID);
}

bool RegalosPendientes::HayEnviado(const std::string& userID) const {
    return enviados.count(userID) > 0;
}

void RegalosPendientes::Recibe(const std::string& userID, Recibido regalo) {
    if (userID.empty() || recogidos.count(regalo.id)) return;
    recibidos[userID] = std::move(regalo);
}

void RegalosPendientes::Recogido(const std::string& userID) {
    auto it = recibidos.find(userID);
    if (it == recibidos.end()) return;
    // The id is copied before the erase, which destroys the entry it->second refers to.
    recogidos.insert(it->second.id);
    recibidos.erase(it);
}

const RegalosPendientes::Recibido* RegalosPendientes::De(const std::string& userID) const {
    auto it = recibidos.find(userID);
    return it == recibidos.end() ? nullptr : &it->second;
}
