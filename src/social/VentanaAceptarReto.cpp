/*
 * Builds the window that sets the player against a challenger, and starts the match from it. The
 * constructor creates the nodes, Init fills them with one challenge and shows the window, and the
 * button runs JugarYa on the strings Init stored. Seed and score stay text until that press, when
 * they are parsed and checked.
 */
#include "social/VentanaAceptarReto.h"

#include "backend/ReplyJson.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "social/PiezasSociales.h"

namespace {

namespace ui = lm::ui;
namespace pal = lm::palette;

// Returns the name label, not the picture. The circle is found by its name instead: "tuNombre"
// yields "tuNombreFoto", which the constructor looks up, so the two spellings must change
// together.
lm::Node* Jugador(lm::Node* panel, const std::string& nombre, float x, lm::Color color) {
    lm::Node* foto = ui::Circle(panel, nombre + "Foto", {x, -170}, 200, color);
    ui::IconLabel(foto, "icono", {}, 110, lm::Icon::Friends, pal::kTextLight);
    lm::Node* texto = ui::Label(panel, nombre, {x, -20}, {360, 64}, "", 44, pal::kTextDark);
    texto->text->autoFit = true;
    return texto;
}

}  // namespace

VentanaAceptarReto::VentanaAceptarReto(lm::Node* raiz) {
    ventana = social::Ventana(raiz, "VentanaAceptarReto", {900, 860}, "retoRecibido");
    lm::Node* panel = ventana->Child("panel");
    tuNombre = Jugador(panel, "tuNombre", -210, pal::kButtonPrimary);
    rivalNombre = Jugador(panel, "rivalNombre", 210, pal::kButtonDanger);
    ui::Label(panel, "vs", {0, -170}, {120, 90}, "VS", 70, pal::kBingoGoldBottom);
    tuFoto = panel->Child("tuNombreFoto");
    rivalFoto = panel->Child("rivalNombreFoto");
    rivalPuntos = ui::Label(panel, "rivalPuntos", {210, 50}, {360, 50}, "", 36, pal::kTextMuted);
    lm::Node* jugar = ui::Button(
        panel, "JugarYa", {0, 250}, {520, 130}, pal::kButtonPrimary, social::T("jugar"),
        [this] { JugarYa(); }, 40);
    ui::AddIcon(jugar, lm::Icon::Play);
}

void VentanaAceptarReto::Init(const std::string& nombre, const std::string& foto, const std::string& id,
                              const std::string& semillaReto, const std::string& puntos,
                              const std::string& fotoPropia) {
    // Kept as members because JugarYa runs later, from the button; a second Init replaces the
    // whole challenge.
    nombreRival = nombre;
    fotoRival = foto;
    idReto = id;
    semilla = semillaReto;
    puntosRival = puntos;
    tuNombre->SetText(Services::instance ? Services::instance->Profile().user : std::string());
    rivalNombre->SetText(nombre);
    rivalPuntos->SetText(puntos);
    social::PintaFoto(tuFoto, fotoPropia);
    social::PintaFoto(rivalFoto, foto);
    ventana->SetActive(true);
    ventana->SetAsLastSibling();
}

void VentanaAceptarReto::JugarYa() {
    Services* s = Services::instance;
    const int seed = reply::IntOr(lm::Json(semilla), -1);
    const int puntos = reply::IntOr(lm::Json(puntosRival), -1);
    // -1 is the fallback for both numbers, so a seed or score of 0 still passes. Refusing here
    // leaves the challenge untouched and the window open.
    if (!s || idReto.empty() || seed < 0 || puntos < 0) {
        lm::Log::Warning("VentanaAceptarReto: the challenge has no seed or score to play against");
        return;
    }
    social::Boton();
    // Services receives the challenge and the rival's picture before the load, which itself passes
    // on only the screen's name.
    s->AceptaReto(idReto, seed, puntos, nombreRival);
    s->SetRivalImage(fotoRival);
    screens::Load(screens::kGame1Carton);
}
