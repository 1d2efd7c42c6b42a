#pragma once
// What is known this visit about presents, by the friend's game user id: the presents the player sent that
// wait to be collected, and the latest present waiting from each friend. Rows made after the presents
// reply (a social-network friend the server names later, a list built again) take their state from here.
#include <string>
#include <unordered_map>
#include <unordered_set>

class RegalosPendientes {
public:
    struct Recibido {
        int tipo = 0, cantidad = 0;
        std::string id;
    };

    // Sent this visit, or listed by the server as not yet collected.
    void Enviado(const std::string& userID);
    bool HayEnviado(const std::string& userID) const;
    // A later present from the same friend replaces the earlier one; a present collected this visit is
    // not offered again, even when a reply asked for before the collect still lists it.
    void Recibe(const std::string& userID, Recibido regalo);
    void Recogido(const std::string& userID);
    const Recibido* De(const std::string& userID) const;
    // A new presents reply is on its way: what it will list replaces what is waiting.
    void OlvidaRecibidos() { recibidos.clear(); }

private:
    std::unordered_set<std::string> enviados, recogidos;  // recogidos: present ids
    std::unordered_map<std::string, Recibido> recibidos;
};
