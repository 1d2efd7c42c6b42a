/*
 * Assembles the shared pieces of the progression screens from basic boxes, circles and labels, and
 * returns nodes that the callers finish, for instance by setting a click handler or adding
 * content. Positions are offsets from the parent's centre with y growing downwards, on a 1080 x
 * 1920 layout. Later code finds the parts again by node name, so the names given here must stay in
 * step with those lookups. Decorative parts pass through SinToques so that they do not catch taps.
 */
#include "progression/ProgressionLayout.h"

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "services/I18NDictionary.h"

namespace progression_layout {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;

Node* SinToques(Node* n) {
    // A node may have an image, a text, both or neither, so each is tested. Children are not
    // touched and need their own call; returning the node lets the call wrap a constructor.
    if (n->image) n->image->raycastTarget = false;
    if (n->text) n->text->raycastTarget = false;
    return n;
}

Node* Pastilla(Node* barra, const std::string& nombre, Vec2 pos, lm::Icon icono, Color color,
               const std::string& rotulo) {
    // The pill takes the "Pill" suffix because the plain name belongs to the amount label inside
    // it, the node whose text changes.
    Node* p = SinToques(ui::Box(barra, nombre + "Pill", pos, {230, 76}, Color::Hex(0x1A0F36, 0.75f), 38));
    p->image->outlineWidth = 4;
    p->image->outlineColor = pal::kPanelDarkEdge;
    Node* disco = SinToques(ui::Circle(p, "icono", {-88, 0}, 62, color));
    Node* glifo = ui::IconLabel(disco, "glifo", {}, 40, icono, pal::kTextLight);
    glifo->text->outlineWidth = 2;
    glifo->text->outlineColor = pal::kTextOutline;
    if (rotulo.empty()) {
        SinToques(ui::Label(p, nombre, {18, 0}, {150, 60}, "0", 38, pal::kTextLight));
        return p;
    }
    // With a caption the amount moves up and shrinks to make room: it spans y -33 to 9 and the
    // caption 8 to 34, both inside the pill's half height of 38.
    SinToques(ui::Label(p, nombre, {18, -12}, {150, 42}, "0", 34, pal::kTextLight));
    SinToques(ui::Label(p, "rotulo", {18, 21}, {150, 26}, rotulo, 22, pal::kTextGold, lm::HAlign::Centre,
                        lm::FontFace::Text));
    return p;
}

Node* Redondo(Node* padre, const std::string& nombre, Vec2 pos, Color color, lm::Icon icono,
              const std::string& texto, float d) {
    Node* b = ui::Circle(padre, nombre, pos, d, color);
    // Asking for the button component here makes the disc clickable; the action is left for the
    // caller to set through onClick.
    b->Button();
    b->image->outlineWidth = 6;
    b->image->outlineColor = Color::Hex(0xFFFFFF, 0.8f);
    b->image->shadowSize = 12;
    Node* glifo = ui::IconLabel(b, "icono", {}, d * 0.5f, icono, pal::kTextLight);
    glifo->text->outlineWidth = 3;
    glifo->text->outlineColor = pal::kTextOutline;
    if (texto.empty()) return b;
    // The name's centre sits just below the disc: with d = 120 it is at y = 74.4 while the edge is
    // at 60. The label is 168 wide, so it can overhang the disc on both sides.
    Node* l = SinToques(ui::Label(b, "Text", {0, d * 0.62f}, {d * 1.4f, 44}, texto, 30, pal::kTextLight));
    l->text->outlineWidth = 3;
    l->text->outlineColor = pal::kTextOutline;
    return b;
}

Node* BotonCerrar(Node* panel, Vec2 tam) {
    // For a 900 x 1200 panel the centre falls at (400, -550), which leaves 5 units between the
    // 90-unit button and the panel's edges. The handler is null, so the caller has to set onClick.
    Node* b = ui::Button(panel, "cerrar", {tam.x / 2 - 50, -tam.y / 2 + 50}, {90, 90}, pal::kButtonDanger, "",
                         nullptr, 45);
    ui::AddIcon(b, lm::Icon::Close);
    return b;
}

Node* BarraMonedas(Node* raiz) {
    Node* barra = SinToques(ui::Gradient(raiz, "barra", {0, -880}, {1080, 160}, Color::Hex(0x2A1858, 0.92f),
                                         Color::Hex(0x3B2474, 0.8f)));
    // The pills are 230 wide and 250 apart, which leaves gaps of 20. The first two have no
    // caption, so they take the larger amount layout.
    Pastilla(barra, "coinsUsuario", {-390, -20}, lm::Icon::Coin, pal::kGold);
    Pastilla(barra, "gemasUsuario", {-140, -20}, lm::Icon::Gem, pal::kGem);
    Pastilla(barra, "usosBooster", {110, -20}, lm::Icon::Booster, pal::kButtonSecondary,
             I18NDictionary::GetText("boosters"));
    Pastilla(barra, "copasUsuario", {360, -20}, lm::Icon::Trophy, pal::kBingoGoldBottom,
             I18NDictionary::GetText("copasTitulo"));
    return barra;
}

Node* Ventana(Node* raiz, const std::string& nombre, Vec2 tam, const std::string& titulo) {
    // The layer covers the whole screen and, unlike the decorative pieces, keeps its touch target.
    // It is this layer that is returned and shown or hidden; callers reach the content through its
    // child "panel".
    Node* capa = ui::Box(raiz, nombre, {}, {1080, 1920}, pal::kOverlayDim);
    Node* panel = ui::Box(capa, "panel", {}, tam, pal::kPanel, 40);
    panel->image->outlineWidth = 8;
    panel->image->outlineColor = pal::kPanelEdge;
    panel->image->shadowSize = 30;
    SinToques(
        ui::Label(panel, "titulo", {0, -tam.y / 2 + 70}, {tam.x - 120, 90}, titulo, 58, pal::kTextDark));
    capa->SetActive(false);
    return capa;
}

Node* Titulo(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, const std::string& texto,
             float tamLetra) {
    Node* t = SinToques(ui::Label(padre, nombre, pos, tam, texto, tamLetra, pal::kTextLight));
    t->text->outlineWidth = 4;
    t->text->outlineColor = pal::kTextOutline;
    return t;
}

Node* CartonDibujado(Node* padre, const std::string& nombre, Vec2 pos, float ancho) {
    // All sizes derive from the width, so the card scales as one piece. At width 100 the height is
    // 120, a cell is 17 and the columns are 18.36 apart; the outer ones end near 45, inside the
    // half width of 50.
    const float alto = ancho * 1.2f;
    Node* c = SinToques(ui::Box(padre, nombre, pos, {ancho, alto}, pal::kPanel, ancho * 0.08f));
    c->image->outlineWidth = 5;
    c->image->outlineColor = pal::kPanelEdge;
    c->image->shadowSize = 10;
    const float celda = ancho * 0.17f;
    for (int col = 0; col < 5; ++col) {
        // Subtracting 2 centres the five columns: column 0 lies two steps to the left, column 2 at
        // x = 0 and column 4 two steps to the right.
        const float x = (col - 2) * celda * 1.08f;
        SinToques(ui::Box(c, std::string(1, "BINGO"[col]), {x, -alto * 0.36f}, {celda, celda * 0.8f},
                          pal::ColumnColour(col), celda * 0.2f));
        for (int fila = 0; fila < 5; ++fila) {
            // The centre cell, named "c22", gets the free-cell colour; names put the column before
            // the row.
            const bool libre = col == 2 && fila == 2;
            SinToques(ui::Box(c, "c" + std::to_string(col) + std::to_string(fila),
                              {x, -alto * 0.2f + fila * celda * 1.05f}, {celda * 0.9f, celda * 0.9f},
                              libre ? pal::kCardFreeCell : Color::Hex(0xEDE4FF), celda * 0.18f));
        }
    }
    return c;
}

}  // namespace progression_layout
