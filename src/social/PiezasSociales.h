#pragma once
// Pieces the social windows share: a window with its close button, the icon and word of a reward kind.
#include <functional>
#include <optional>
#include <string>

#include "platform/Icons.h"
#include "platform/Node.h"

namespace social {

std::string T(const char* clave);
void Boton();  // the button sound

// A hidden window <nombre> over a dimmed screen, its panel titled with the text of `clave`; its close
// button hides it.
lm::Node* Ventana(lm::Node* raiz, const std::string& nombre, lm::Vec2 tam, const char* clave);

struct AspectoRecompensa {
    lm::Icon icono;
    lm::Color color;
};
// "1" coins, "2" gems, "3" booster uses; none for another kind.
std::optional<AspectoRecompensa> AspectoDe(int tipo);
// Paints the reward icon node of a window for the kind, leaving it as it is for an unknown kind.
void PintaIcono(lm::Node* icono, int tipo);
// Shows a person's picture file in a window's circle, in place of its "icono" child; an empty file
// leaves the icon.
void PintaFoto(lm::Node* circulo, const std::string& archivo);

}  // namespace social

namespace social {

// Sends the typed friend code (trimmed) and fires its analytics event; false, sending nothing, when
// nothing was typed.
bool EnviaCodigoAmigo(const std::string& escrito);
// The text key of a friend-code outcome (0 added, 1 wrong code, 2 already friends).
const char* ClaveDeCodigo(int resultado);
// The player's own code as the windows show it.
std::string MiCodigo();

// ---- Sharing the invitation ----
enum class Compartidor { General, RedSocial, Mensajeria };
// Opens the device's share sheet with the subject "Bingo Lumora" and the text; the general and messenger
// shares attach the invitation's picture as "Image.png", and each fires its own analytics event.
void Comparte(Compartidor como, const std::string& texto);
// The three share buttons of an invite window ("Compartir", "CompartirFacebook", "CompartirWhatsapp")
// side by side at `y` under a caption; each runs `comparte` with its kind.
void BotonesCompartir(lm::Node* panel, float y, std::function<void(Compartidor)> comparte);

}  // namespace social
