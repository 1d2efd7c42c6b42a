/*
 * Builds the island's billboard from a fixed table that pairs each board with a screen, an icon
 * and two colours. Each board gets its own scrolling controller over a striped pattern and a tap
 * handler that opens its screen. The three boards are then handed to one rotation controller, with
 * only the first left active.
 */
#include "progression/VallasLayout.h"

#include <string>

#include "economy/EventosTemporales.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/PantallaPendiente.h"
#include "progression/ProgressionLayout.h"
#include "progression/TipoValla.h"
#include "services/I18NDictionary.h"
#include "services/PublicidadTemporal.h"

namespace vallas_layout {

namespace {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
using progression_layout::SinToques;

constexpr Vec2 kTablero{320, 170};

struct Anuncio {
    screens::ScreenName escena;
    lm::Icon icono;
    Color fondo, rayas;
};

// The order is the board number: Valla and EscenaDeValla both index by number minus one. The
// boards' texts are passed separately in Construye, so a reordering here has to be matched there.
constexpr Anuncio kAnuncios[] = {
    {screens::kRuleta, lm::Icon::Wheel, Color::Hex(0xEB3B5A), Color::Hex(0xFF6F86)},
    {screens::kBingoMiniGame, lm::Icon::MiniGame, Color::Hex(0x2F80ED), Color::Hex(0x5FA3FF)},
    {screens::kRanking_home, lm::Icon::Ranking, Color::Hex(0x9B51E0), Color::Hex(0xBC82F5)},
};

// Christmas is tested first, so it wins if both seasons are active. The text is chosen once, while
// the board is built, and does not follow a season that starts later.
std::string TextoTemporada() {
    if (EventosTemporales::NavidadActiva()) return I18NDictionary::GetText("vallaTemporadaNavidad");
    if (EventosTemporales::VeranoActivo()) return I18NDictionary::GetText("vallaTemporadaVerano");
    return I18NDictionary::GetText("vallaTemporada");
}

// Slanted stripes over the board's colour: the picture the frame scrolls.
Node* Patron(Node* marco, const Anuncio& a) {
    Node* p = SinToques(ui::Box(marco, "patron", {}, kTablero, a.fondo));
    // The stripes centre at x -128, -64, 0, 64 and 128. They are half as long again as the board
    // is high, so tilting them by 20 degrees still leaves their ends outside it.
    for (int i = 0; i < 5; ++i)
        SinToques(ui::Box(p, "raya" + std::to_string(i), {-kTablero.x / 2 + 32 + i * 64.f, 0},
                          {26, kTablero.y * 1.5f}, a.rayas))
            ->rotation = 20;
    return p;
}

// The number indexes the table directly, so it has to be 1 to 3.
Node* Valla(lm::Scene& escena, Node* vallas, int numero, const std::string& texto) {
    const Anuncio& a = kAnuncios[numero - 1];
    Node* tablero = ui::Box(vallas, "Valla" + std::to_string(numero), {}, kTablero, a.fondo, 22);
    tablero->image->outlineWidth = 6;
    tablero->image->outlineColor = pal::kGold;
    tablero->image->shadowSize = 14;
    Node* marco = SinToques(ui::Empty(tablero, "marco", {}, kTablero - Vec2{12, 12}));
    // The pattern must be the frame's first child, because TipoValla clones child 0 when it opens.
    Patron(marco, a);
    auto* desplazamiento = escena.AddController<TipoValla>(marco);
    // At 0.0015 of a width per frame, one full loop takes about 667 frames.
    desplazamiento->VallaSpeed = 0.0015f;
    ui::IconLabel(tablero, "icono", {-106, 0}, 78, a.icono, pal::kTextLight);
    Node* linea = SinToques(ui::Label(tablero, "Text", {44, 0}, {210, 146}, texto, 34, pal::kTextLight));
    linea->text->outlineWidth = 3;
    linea->text->outlineColor = pal::kTextOutline;
    linea->text->minFontSize = 20;
    tablero->Button().onClick = [escena = a.escena] { PantallaPendiente::Abrir(escena); };
    return tablero;
}

}  // namespace

const char* EscenaDeValla(int valla) {
    // Wraps numbers just outside the range: 0 gives board 3 and 4 gives board 1. Adding 3 keeps
    // the remainder from going negative for values down to -2.
    return kAnuncios[(valla - 1 + 3) % 3].escena.c_str();
}

Node* Construye(lm::Scene& escena, Node* raiz) {
    // On the island's south shore, clear of the casinos, the hand's markers and the bottom bar.
    Node* vallas = ui::Empty(raiz, "Vallas", {170, 600}, kTablero + Vec2{0, 60});
    // Two posts carry whichever board is up.
    for (float x : {-100.f, 100.f})
        SinToques(ui::Box(vallas, x < 0 ? "posteIzquierdo" : "posteDerecho", {x, 80}, {16, 70},
                          Color::Hex(0x6B4423), 6));
    auto* rotacion = escena.AddController<PublicidadTemporal>();
    rotacion->Valla1 = Valla(escena, vallas, 1, I18NDictionary::GetText("vallaRuleta"));
    rotacion->Valla2 = Valla(escena, vallas, 2, I18NDictionary::GetText("vallaMiniJuego"));
    rotacion->Valla3 = Valla(escena, vallas, 3, TextoTemporada());
    // The boards share one position, so the second and third start hidden.
    rotacion->Valla2->SetActive(false);
    rotacion->Valla3->SetActive(false);
    rotacion->DelayTime = 6;
    return vallas;
}

}  // namespace vallas_layout
