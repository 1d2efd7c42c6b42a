#pragma once
// The shop's rules with no nodes: the gems each chest needs (fixed in the game, whatever price the
// configuration shows), the content a chest announces, and the chest reveal as a sequence on game time:
// the opening animation, the first card, the next button, the second card and the close button.
// `ShopManager` draws it.
#include <string>

#include "platform/Json.h"

namespace shop {

inline constexpr int kCofres = 3;
inline constexpr float kAnimacionCofre = 4.0f;  // the chest's opening animation
inline constexpr float kEsperaBoton = 1.5f;     // from a card to the button under it

// Gems the player must hold to open chest 1..3; 0 for any other chest.
int GemasNecesarias(int cofre);
// Whether `gemas` open chest 1..3.
bool PuedeComprar(int cofre, int gemas);
// The content label of a chest entry: "booster_uses" x (common + epic + legendary boosters), as a whole
// number; a strict read (throws on a missing or malformed field).
std::string ContenidoCofre(const lm::Json& entrada);

enum class Fase {
    Inactiva,        // no reveal
    Animacion,       // the chest opens (4 s)
    PrimeraTarjeta,  // the first card, its next button 1.5 s later
    Siguiente,       // the next button waits for a tap
    SegundaTarjeta,  // the booster card after the coins card, its close button 1.5 s later
    Cerrar,          // the close button waits for a tap
};

class ShopModel {
public:
    // A chest reply: starts (or restarts) the reveal of chest `cofre` with what it gave. `boostersTexto`
    // is what the booster card says. A chest other than 1..3 plays no animation: the cards never show.
    void Revela(int cofre, int coins, int gems, const std::string& boostersTexto);
    // Game time passes.
    void Avanza(float dt);
    // The next button: the booster card after the coins card, or the end of the reveal.
    void BotonSiguiente();
    // The close button: the end of the reveal.
    void CerrarAnimacion();

    Fase Estado() const { return fase; }
    int Cofre() const { return cofre; }  // the chest animating; 0 when none
    bool ConCoins() const { return conCoins; }
    bool TarjetaCoins() const;
    bool TarjetaBoosters() const;
    bool MuestraSiguiente() const { return fase == Fase::Siguiente; }
    bool MuestraCerrar() const { return fase == Fase::Cerrar; }
    const std::string& CoinsTexto() const { return coinsTexto; }
    const std::string& GemasTexto() const { return gemasTexto; }
    const std::string& BoostersTexto() const { return boostersTexto; }

private:
    Fase fase = Fase::Inactiva;
    float tiempo = 0;  // in the current phase
    int cofre = 0;
    bool conCoins = false;
    std::string coinsTexto, gemasTexto, boostersTexto;
};

}  // namespace shop
