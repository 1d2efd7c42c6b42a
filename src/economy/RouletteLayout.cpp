/*
 * Builds the roulette screen from back to front: sky and rays, two wheels on one centre, the
 * pointers and the spin button, then the prize presentation, the mascot and the collect button.
 * Each wheel is one node holding its rim, wedges, pegs and labels, so turning that node turns them
 * together, while pointers and spin button hang from the root and stay still. The presentation is
 * built complete but inactive, each piece a separate child of the root to be shown on its own.
 * RouletteManager is added at the end, once every node exists.
 */
#include "economy/RouletteLayout.h"

#include <cmath>
#include <numbers>

#include "economy/RouletteManager.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"

namespace roulette_layout {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
using progression_layout::SinToques;

namespace {

Vec2 EnElAro(float radio, float grados) {
    // Angles run clockwise from the top and y grows downwards, hence the sine for x and the
    // negated cosine for y: 0 gives (0, -radio), 90 gives (radio, 0) and 180 gives (0, radio).
    const float r = grados * std::numbers::pi_v<float> / 180.0f;
    return {radio * std::sin(r), -radio * std::cos(r)};
}

// One wheel: a rim, 12 wedges in two alternating colours, and the 12 labels "premio0..11" placed so that
// label i sits at `primerGrado` + 30 i degrees clockwise from the top.
Node* Rueda(Node* raiz, const std::string& nombre, float diametro, float radioEtiqueta, float primerGrado,
            Color a, Color b, float tamLetra) {
    Node* rueda = SinToques(ui::Empty(raiz, nombre, {0, kCentroY}, {diametro, diametro}));
    // 36 wider than the wedges and added before them, so a ring of 18 stays visible all around.
    Node* aro = SinToques(ui::Circle(rueda, "aro", {}, diametro + 36, pal::kBingoGoldBottom));
    aro->image->outlineWidth = 8;
    aro->image->outlineColor = pal::kBingoGoldRim;
    aro->image->shadowSize = 30;
    for (int i = 0; i < 12; ++i) {
        // Every wedge is a whole disc filled to one twelfth, 30 degrees. Starting 15 degrees
        // before its label centres the label in it: with `primerGrado` 0, wedge 0 covers -15 to 15
        // and wedge 1 covers 15 to 45. Twelve is even, so the two colours also alternate where the
        // last wedge meets the first.
        Node* gajo = SinToques(ui::Circle(rueda, "sector" + std::to_string(i), {}, diametro, i % 2 ? b : a));
        gajo->image->fillMethod = lm::FillMethod::Radial;
        gajo->image->fillAmount = 1.0f / 12.0f;
        gajo->rotation = primerGrado + 30.0f * static_cast<float>(i) - 15.0f;
    }
    // Pegs between the sectors, on the rim.
    for (int i = 0; i < 12; ++i) {
        // Half a sector past the label, which is where one wedge ends and the next begins.
        const float g = primerGrado + 30.0f * static_cast<float>(i) + 15.0f;
        SinToques(ui::Circle(rueda, "clavo" + std::to_string(i), EnElAro(diametro / 2 + 2, g), 22,
                             pal::kBingoGoldTop));
    }
    // The labels get their own parent, added after wedges and pegs, so they lie on top and are
    // found together under "premios".
    Node* etiquetas = SinToques(ui::Empty(rueda, "premios", {}, {diametro, diametro}));
    for (int i = 0; i < 12; ++i) {
        const float g = primerGrado + 30.0f * static_cast<float>(i);
        Node* e = Etiqueta(etiquetas, "premio" + std::to_string(i), EnElAro(radioEtiqueta, g), tamLetra);
        // Turned by its own angle, each label has its top towards the rim and reads upright when
        // the wheel brings it to the top.
        e->rotation = g;
    }
    return rueda;
}

// Downward pointer over the top of a wheel.
Node* Puntero(Node* padre, const std::string& nombre, Vec2 pos, float tam) {
    Node* p = SinToques(ui::Empty(padre, nombre, pos, {tam, tam}));
    // A square turned 45 degrees, whose lower corner is the tip. The head is added afterwards and
    // hides its upper part: with `tam` 90 the head ends at 22.5 below the centre and the corner
    // reaches about 55, before rounding.
    Node* punta = SinToques(
        ui::Box(p, "punta", {0, tam * 0.18f}, {tam * 0.62f, tam * 0.62f}, pal::kButtonDanger, tam * 0.08f));
    punta->rotation = 45;
    punta->image->outlineWidth = 5;
    punta->image->outlineColor = Color::Hex(0xFFFFFF);
    Node* cabeza = SinToques(ui::Circle(p, "cabeza", {0, -tam * 0.1f}, tam * 0.7f, pal::kButtonDanger));
    cabeza->image->outlineWidth = 5;
    cabeza->image->outlineColor = Color::Hex(0xFFFFFF);
    SinToques(ui::Circle(p, "brillo", {0, -tam * 0.1f}, tam * 0.28f, Color::Hex(0xFFFFFF, 0.85f)));
    return p;
}

// The mascot: a round cat's face with ears, eyes, nose and whiskers.
Node* Gato(Node* raiz) {
    Node* gato = SinToques(ui::Empty(raiz, "cat", {-330, 700}, {300, 300}));
    const Color pelo = Color::Hex(0xF2A65A), oscuro = Color::Hex(0x9C5A1E);
    // The ears come before the face so that it covers their inner corners and only the outer ones
    // stick out.
    for (int lado : {-1, 1}) {
        Node* oreja = SinToques(ui::Box(gato, lado < 0 ? "orejaI" : "orejaD",
                                        {static_cast<float>(lado) * 85, -95}, {110, 110}, pelo, 18));
        oreja->rotation = 45;
        oreja->image->outlineWidth = 6;
        oreja->image->outlineColor = oscuro;
    }
    Node* cara = SinToques(ui::Circle(gato, "cara", {}, 270, pelo));
    cara->image->outlineWidth = 6;
    cara->image->outlineColor = oscuro;
    cara->image->shadowSize = 18;
    SinToques(ui::Circle(gato, "hocico", {0, 50}, 120, Color::Hex(0xFFE3C2)));
    for (int lado : {-1, 1}) {
        const float x = static_cast<float>(lado) * 55;
        SinToques(ui::Circle(gato, lado < 0 ? "ojoI" : "ojoD", {x, -20}, 54, Color::Hex(0x2A1A4A)));
        // The offset of 10 is not multiplied by `lado`, so both glints fall on the right of their
        // eye, as from a single light.
        SinToques(
            ui::Circle(gato, lado < 0 ? "brilloI" : "brilloD", {x + 10, -30}, 16, Color::Hex(0xFFFFFF)));
        // `b` takes only -1 and 1, for the upper and the lower whisker.
        for (int b = -1; b <= 1; b += 2) {
            Node* bigote = SinToques(
                ui::Box(gato, "bigote", {static_cast<float>(lado) * 110, 60 + static_cast<float>(b) * 12},
                        {80, 5}, oscuro, 2));
            // The product of the signs mirrors the tilt, so whiskers spread outwards on both
            // sides: on the right the upper one gets -8 and the lower 8, on the left the reverse.
            bigote->rotation = static_cast<float>(lado * b) * 8;
        }
    }
    SinToques(ui::Circle(gato, "nariz", {0, 30}, 30, Color::Hex(0xE5484D)));
    return gato;
}

// A speech bubble beside the mascot.
Node* Bocadillo(Node* raiz, const std::string& nombre) {
    Node* b = SinToques(ui::Box(raiz, nombre, {150, 640}, {600, 200}, pal::kPanel, 50));
    b->image->outlineWidth = 6;
    b->image->outlineColor = pal::kPanelEdge;
    b->image->shadowSize = 16;
    // Centred on the bubble's left edge (half of 600), so half of the turned square sticks out
    // towards the mascot.
    Node* cola = SinToques(ui::Box(b, "cola", {-300, 50}, {60, 60}, pal::kPanel, 8));
    cola->rotation = 45;
    // Goes first among the children so that texts added by the caller are drawn over the tail.
    cola->SetSiblingIndex(0);
    return b;
}

}  // namespace

// Can be called again on the same node to change its icon, since it sets glyph, colour and outline
// each time. A null node or one without text is ignored, and a name that is neither coins nor gems
// shows the booster.
void PonIcono(Node* nodo, const std::string& icono) {
    if (!nodo || !nodo->text) return;
    const bool coins = icono == RouletteManager::kIconoCoins, gemas = icono == RouletteManager::kIconoGemas;
    nodo->SetText(lm::IconText(coins ? lm::Icon::Coin : gemas ? lm::Icon::Gem : lm::Icon::Booster));
    nodo->text->color = coins ? pal::kGold : gemas ? pal::kGem : pal::kButtonSecondary;
    nodo->text->outlineWidth = 3;
    nodo->text->outlineColor = pal::kTextOutline;
}

Node* Etiqueta(Node* padre, const std::string& nombre, Vec2 pos, float tamLetra) {
    // The box follows the letter size: 46 gives about 166 by 55, with the icon 53 below the
    // centre. On a wheel, below means nearer the hub. The text starts empty.
    Node* e = SinToques(
        ui::Label(padre, nombre, pos, {tamLetra * 3.6f, tamLetra * 1.2f}, "", tamLetra, pal::kTextLight));
    e->text->bold = true;
    e->text->autoFit = true;
    e->text->outlineWidth = 4;
    e->text->outlineColor = pal::kTextOutline;
    Node* icono =
        ui::IconLabel(e, "icono", {0, tamLetra * 1.15f}, tamLetra * 1.1f, lm::Icon::Coin, pal::kGold);
    // The icon already is a coin; this call gives it the same outline that later changes of icon
    // will set.
    PonIcono(icono, RouletteManager::kIconoCoins);
    return e;
}

void Construye(lm::Scene& escena) {
    Node* raiz = escena.Root();
    SinToques(ui::Gradient(raiz, "cielo", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom));
    // Rays behind the wheel.
    for (int i = 0; i < 12; ++i) {
        // Each bar crosses the centre and shows on both sides, so twelve bars over 165 degrees
        // make 24 rays, 15 degrees apart.
        Node* rayo = SinToques(ui::Box(raiz, "rayo" + std::to_string(i), {0, kCentroY}, {90, 1500},
                                       Color::Hex(0xFFFFFF, 0.05f)));
        rayo->rotation = 15.0f * static_cast<float>(i);
    }
    progression_layout::BarraMonedas(raiz);
    Node* titulo = progression_layout::Titulo(raiz, "titulo", {0, -690}, {620, 100},
                                              I18NDictionary::GetText("ruleta"), 64);
    titulo->text->autoFit = true;
    progression_layout::Redondo(raiz, "tiendaButton", {-440, -690}, pal::kButtonSecondary, lm::Icon::Shop, "",
                                120);
    Node* cerrar = ui::Button(raiz, "cerrar", {440, -690}, {110, 110}, pal::kButtonDanger, "", nullptr, 55);
    ui::AddIcon(cerrar, lm::Icon::Close);

    // First wheel outside, second inside; both read at the top pointer.
    Rueda(raiz, "rouletteF", kDiametroF, kRadioEtiquetaF, 180, Color::Hex(0x7B61FF), Color::Hex(0xEB3B5A),
          46);
    // Added second so that it covers the middle of the larger wheel. Here "premio0" starts at the
    // top; on "rouletteF", which starts at 180, it is at the bottom and "premio6" is at the top,
    // as 180 + 6 * 30 = 360. Code that turns a wheel to a prize has to count from that wheel's own
    // start.
    Rueda(raiz, "rouletteS", kDiametroS, kRadioEtiquetaS, 0, Color::Hex(0x2BB673), Color::Hex(0x2F80ED), 40);
    Node* marker = SinToques(ui::Empty(raiz, "marker", {0, kCentroY - kDiametroF / 2 - 30}, {90, 90}));
    Puntero(marker, "punteroF", {}, 90);
    // Its offset is from the marker, which is 30 above the outer wheel. Adding both gives kCentroY
    // - kDiametroS / 2 - 20, so this pointer stands 20 above the inner wheel's edge whatever the
    // outer diameter.
    Puntero(marker, "punteroS", {0, kDiametroF / 2 - kDiametroS / 2 + 10}, 64);

    // A child of the root at the wheels' centre, added after them, so it covers the hub and does
    // not turn.
    Node* spin = ui::Circle(raiz, "spinbutton", {0, kCentroY}, 230, pal::kBingoGoldBottom);
    spin->Button();
    spin->image->gradient = lm::GradientDir::Vertical;
    // Replaces the colour given above: the gradient needs the light gold as first colour and the
    // darker one as second.
    spin->image->color = pal::kBingoGoldTop;
    spin->image->color2 = pal::kBingoGoldBottom;
    spin->image->outlineWidth = 10;
    spin->image->outlineColor = pal::kBingoGoldRim;
    spin->image->shadowSize = 20;
    Node* girar = SinToques(
        ui::Label(spin, "Text", {}, {200, 80}, I18NDictionary::GetText("girar"), 50, pal::kBingoLabel));
    girar->text->bold = true;
    girar->text->autoFit = true;

    Node* chat1 = Bocadillo(raiz, "chatbox1");
    Node* texto1 =
        SinToques(ui::Label(chat1, "Text", {10, 0}, {540, 170}, I18NDictionary::GetText("ruletaBocadillo"),
                            38, pal::kTextDark, lm::HAlign::Centre, lm::FontFace::Text));
    texto1->text->wrap = true;
    texto1->text->autoFit = true;

    // The prize presentation, hidden until a wheel stops.
    for (const char* capa : {"roulette_fadef", "roulette_fadep"}) {
        // As large as the screen and added after the wheels, pointers and spin button, so it dims
        // all of them; what must stay bright has to be added later.
        Node* n = ui::Box(raiz, capa, {}, {1080, 1920}, Color::Hex(0x0B0618, 0.45f));
        n->SetActive(false);
    }
    // The prize is shown on a disc over the dimmed wheels: the sector's label, then its amount and icon.
    Node* fondo = SinToques(ui::Circle(raiz, "fondo", {0, kPremioY}, 580, pal::kPanelDark));
    fondo->image->outlineWidth = 16;
    fondo->image->outlineColor = pal::kBingoGoldBottom;
    fondo->image->shadowSize = 40;
    SinToques(ui::Ring(fondo, "brillo", {}, 510, 10, Color::Hex(0xFFD54A, 0.35f)));
    fondo->SetActive(false);
    for (const char* spot : {"reward_spotf", "reward_spotp"}) {
        // Centred on the disc but not its child, so showing "fondo" does not show these. The same
        // holds for the amount, the icon and the hint below.
        Node* n = SinToques(ui::Empty(raiz, spot, {0, kPremioY}, {400, 400}));
        n->SetActive(false);
    }
    // Aligned right so that the number grows away from its icon: the box ends at x 60 and the icon
    // starts at 70, leaving the same gap for 5 as for 5000.
    Node* quantity = SinToques(ui::Label(raiz, "quantity", {-90, kPremioY + 150}, {300, 120}, "", 96,
                                         pal::kTextGold, lm::HAlign::Right));
    quantity->text->bold = true;
    quantity->text->outlineWidth = 6;
    quantity->text->outlineColor = pal::kTextOutline;
    quantity->text->autoFit = true;
    quantity->SetActive(false);
    Node* currency = ui::IconLabel(raiz, "currency", {125, kPremioY + 150}, 110, lm::Icon::Coin, pal::kGold);
    currency->SetActive(false);
    // Its top edge is 295 below the disc's centre and the disc's radius is 290, so the hint stays
    // just under it.
    Node* tap = SinToques(ui::Label(raiz, "tap", {0, kPremioY + 330}, {900, 70},
                                    I18NDictionary::GetText("ruletaToca"), 42, pal::kTextLight,
                                    lm::HAlign::Centre, lm::FontFace::Text));
    tap->text->autoFit = true;
    tap->text->outlineWidth = 3;
    tap->text->outlineColor = pal::kTextOutline;
    tap->SetActive(false);

    // The mascot stays bright over the dimmed wheels while it tells the prize.
    Gato(raiz);
    // Has the same place and size as "chatbox1", so only one of them should be active; this one
    // starts hidden.
    Node* chat2 = Bocadillo(raiz, "chatbox2");
    Node* texto2 =
        SinToques(ui::Label(chat2, "Text", {10, -45}, {540, 70}, I18NDictionary::GetText("ruletaGanaste"), 38,
                            pal::kTextDark, lm::HAlign::Centre, lm::FontFace::Text));
    texto2->text->autoFit = true;
    // The heading above ends at y -10 and this starts at 0, so the two lines share the bubble
    // without touching.
    Node* cantidad2 = SinToques(ui::Label(chat2, "cantidad", {-20, 40}, {260, 80}, "", 60, pal::kTextDark));
    cantidad2->text->bold = true;
    cantidad2->text->autoFit = true;
    ui::IconLabel(chat2, "icono", {150, 40}, 70, lm::Icon::Coin, pal::kGold);
    chat2->SetActive(false);

    // Added after the dimming layers, so it stays above them. Its lower edge is at 925 of the 960
    // from the centre to the bottom of the screen.
    Node* boton = ui::Button(raiz, "boton", {0, 860}, {520, 130}, pal::kButtonPrimary,
                             I18NDictionary::GetText("recoger"), nullptr, 65);
    boton->image->shadowSize = 16;
    boton->SetActive(false);

    escena.AddController<RouletteManager>();
}

}  // namespace roulette_layout
