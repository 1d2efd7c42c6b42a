/*
 * Holds the shop's rules and the reveal's phases without touching any node. A reveal runs from
 * Animacion to PrimeraTarjeta and Siguiente on the clock, waits there for BotonSiguiente, then
 * goes through SegundaTarjeta to Cerrar.
 */
#include "economy/ShopModel.h"

#include "backend/ReplyJson.h"

namespace shop {

int GemasNecesarias(int cofre) {
    switch (cofre) {
        case 1:
            return 120;
        case 2:
            return 250;
        case 3:
            return 450;
        default:
            return 0;
    }
}

bool PuedeComprar(int cofre, int gemas) {
    const int necesarias = GemasNecesarias(cofre);
    // An unknown chest has a requirement of 0 and is refused however many gems there are.
    return necesarias > 0 && gemas >= necesarias;
}

std::string ContenidoCofre(const lm::Json& entrada) {
    const long long usos = lm::JsonToInt(reply::Field(entrada, "booster_uses"), "booster_uses");
    long long boosters = 0;
    for (const char* campo : {"common_boosters", "epic_boosters", "legendary_boosters"})
        boosters += lm::JsonToInt(reply::Field(entrada, campo), campo);
    // Uses times the boosters of all three kinds: 2 uses with 3 common, 1 epic and 0 legendary
    // give "8".
    return std::to_string(usos * boosters);
}

void ShopModel::Revela(int cofreAbierto, int coins, int gems, const std::string& texto) {
    coinsTexto = std::to_string(coins) + " coins";
    gemasTexto = std::to_string(gems);
    boostersTexto = texto;
    conCoins = coins > 0;
    const bool conocido = cofreAbierto >= 1 && cofreAbierto <= kCofres;
    cofre = conocido ? cofreAbierto : 0;
    fase = conocido ? Fase::Animacion : Fase::Inactiva;
    tiempo = 0;
}

void ShopModel::Avanza(float dt) {
    if (fase == Fase::Inactiva || fase == Fase::Siguiente || fase == Fase::Cerrar) return;
    tiempo += dt;
    if (fase == Fase::Animacion && tiempo >= kAnimacionCofre) {
        fase = Fase::PrimeraTarjeta;
        // The surplus carries over, so a frame that overshoots by 0.1 seconds starts the card's
        // wait at 0.1.
        tiempo -= kAnimacionCofre;
    }
    if (fase == Fase::PrimeraTarjeta && tiempo >= kEsperaBoton) {
        fase = Fase::Siguiente;
        tiempo = 0;
    } else if (fase == Fase::SegundaTarjeta && tiempo >= kEsperaBoton) {
        fase = Fase::Cerrar;
        tiempo = 0;
    }
}

void ShopModel::BotonSiguiente() {
    if (fase != Fase::Siguiente) return;
    // Without coins the boosters card was already the first one, so there is no second card to
    // show.
    if (!conCoins) {
        CerrarAnimacion();
        return;
    }
    fase = Fase::SegundaTarjeta;
    tiempo = 0;
}

void ShopModel::CerrarAnimacion() {
    fase = Fase::Inactiva;
    cofre = 0;
    tiempo = 0;
}

bool ShopModel::TarjetaCoins() const {
    return conCoins && (fase == Fase::PrimeraTarjeta || fase == Fase::Siguiente);
}

bool ShopModel::TarjetaBoosters() const {
    if (fase == Fase::SegundaTarjeta || fase == Fase::Cerrar) return true;
    return !conCoins && (fase == Fase::PrimeraTarjeta || fase == Fase::Siguiente);
}

}  // namespace shop
