/*
 * Builds the slot machine screen as a tree of named nodes, then adds the controller that runs it.
 * Construye lays out the sky, title, labels and spin button, while Maquina adds the cabinet with
 * its three reel windows and PanelPremio the hidden win panel. The symbol tiles on the strips, in
 * the windows and on the panel all come from Simbolo, which has PonSimbolo paint them from the
 * kAspectos table; the manager calls PonSimbolo again to change a tile. Node names are a contract:
 * the manager finds nodes by paths such as maquina/rodillo1/scroll2, so a rename here needs the
 * same change there.
 */
#include "economy/SlotMachineLayout.h"

#include <array>

#include "economy/SlotMachineManager.h"
#include "economy/SlotMachineModel.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"

namespace slot_layout {

using lm::Color;
using lm::Icon;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
using progression_layout::SinToques;

namespace {

// The look of one prize: face colour, icon and the amount written on the tile, empty when there is
// none to show. Rows are picked by prize number alone, so the table has to keep the order of the
// Premios enum; swapping two rows would make the reels show a different prize from the one drawn.
struct Aspecto {
    Color cara;
    Icon icono;
    const char* cantidad;
};

// The reel artwork, one face per prize in the prizes' order.
constexpr std::array<Aspecto, tragaperras::kSimbolos> kAspectos{{
    {Color::Hex(0xFF6FA8), Icon::Gift, ""},      // CAMISETA
    {Color::Hex(0x27AE60), Icon::Coin, "5"},     // CINCOCASH
    {Color::Hex(0x2D9CDB), Icon::Gem, "2"},      // DOSGEMAS
    {Color::Hex(0x56CCF2), Icon::Gem, "1"},      // UNAGEMA
    {Color::Hex(0xF2994A), Icon::Cards, "1"},    // UNTICKET
    {Color::Hex(0x9B51E0), Icon::Replay, "5"},   // TIRADAS
    {Color::Hex(0xD9731A), Icon::Cards, "3"},    // TRESTICKETS
    {Color::Hex(0x5B8DEF), Icon::Booster, "1"},  // UNBOOSTER
    {Color::Hex(0x3A5BD9), Icon::Booster, "2"},  // DOSBOOSTER
    {Color::Hex(0x24399E), Icon::Booster, "3"},  // TRESBOOSTER
    {Color::Hex(0x7A6A9E), Icon::Island, ""},    // TELETRANSPORTE
    {Color::Hex(0xF5A623), Icon::Coin, "10"},    // CASH
    {Color::Hex(0x6FCF97), Icon::Coin, "1"},     // UNCASH
    {Color::Hex(0xEB3B5A), Icon::Star, ""},      // SPECIALLUMORA
}};

// The label starts empty: its text comes later, from PonSimbolo for a tile's amount and from the
// manager's refresh methods for the screen's counters. autoFit is on because those texts vary in
// length with the language and the number.
Node* Etiqueta(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, float letra, Color color) {
    Node* n = SinToques(ui::Label(padre, nombre, pos, tam, "", letra, color));
    n->text->bold = true;
    n->text->autoFit = true;
    n->text->outlineWidth = 4;
    n->text->outlineColor = pal::kTextOutline;
    return n;
}

// One reel window: the spinning strip of every symbol, and the symbol it stopped on.
void Rodillo(Node* maquina, int k, const char* scroll, const char* premio) {
    // Centres the three windows around the middle one: k = 0, 1, 2 gives x = -300, 0, 300. With
    // windows 270 wide, that leaves 30 between neighbours.
    const float x = kSeparacion * static_cast<float>(k - 1);
    Node* ventana = SinToques(ui::Box(maquina, "rodillo" + std::to_string(k), {x, 0},
                                      {kAnchoRodillo, kAltoPagina}, Color::Hex(0xFFF8EC), 24));
    ventana->image->outlineWidth = 8;
    ventana->image->outlineColor = pal::kBingoGoldRim;
    // The strip is 14 pages long but the window is one page high, so without clipping the other
    // pages would be drawn over the cabinet and beyond.
    ventana->clipChildren = true;
    Node* tira = SinToques(ui::Empty(ventana, scroll, {}, {kAnchoRodillo, kAltoPagina}));
    // The manager slides this inner node, not the strip itself, and counts its children to know
    // how many pages there are. Only symbol tiles may be added to it.
    Node* content = SinToques(ui::Empty(tira, "content", {}, {kAnchoRodillo, kAltoPagina}));
    // Page i sits at 330 * i, so moving content to -330 * i brings it to the window's centre: page
    // 2 is at 660 and shows when content is at -660. Tiles are 60 shorter than a page, which
    // leaves a gap between symbols.
    for (int i = 0; i < tragaperras::kSimbolos; ++i)
        Simbolo(content, "pagina" + std::to_string(i), {0, kAltoPagina * static_cast<float>(i)},
                {kAnchoRodillo - 40, kAltoPagina - 60}, i);
    // The strip shows only while its reel spins; at rest the single tile below takes its place.
    tira->SetActive(false);
    // Before the first spin the windows show three different symbols: nothing that reads as a win.
    constexpr std::array<int, 3> kAlAbrir{tragaperras::UNCASH, tragaperras::SPECIALLUMORA, tragaperras::CASH};
    Simbolo(ventana, premio, {}, {kAnchoRodillo - 40, kAltoPagina - 60}, kAlAbrir[static_cast<size_t>(k)]);
}

// Cabinet parts are added from back to front: body, dark front, bulbs, windows and last the pay
// line, which has to cross over the symbols.
void Maquina(Node* raiz) {
    Node* maquina = SinToques(ui::Gradient(raiz, "maquina", {0, kRodilloY}, {1000, 620}, pal::kBingoGoldTop,
                                           pal::kBingoGoldBottom, 60));
    maquina->image->outlineWidth = 12;
    maquina->image->outlineColor = pal::kBingoGoldRim;
    maquina->image->shadowSize = 40;
    // The windows span 870 in all (from -435 to 435), so this 930 wide plate shows 30 on either
    // side of them.
    SinToques(ui::Box(maquina, "frente", {0, 0}, {930, 420}, pal::kPanelDark, 36));
    // Bulbs along the top and bottom edges of the cabinet.
    for (int i = 0; i < 9; ++i) {
        // Nine bulbs run from x = -400 to 400. Even ones are red and odd ones white, so both ends
        // of a row are red. At 265 from the centre they sit between the dark plate's edge (210)
        // and the cabinet's (310).
        const float x = -400 + 100 * static_cast<float>(i);
        const Color c = i % 2 ? Color::Hex(0xFFFFFF) : Color::Hex(0xEB3B5A);
        SinToques(ui::Circle(maquina, "luzArriba" + std::to_string(i), {x, -265}, 34, c));
        SinToques(ui::Circle(maquina, "luzAbajo" + std::to_string(i), {x, 265}, 34, c));
    }
    Rodillo(maquina, 0, "scroll", "premio");
    Rodillo(maquina, 1, "scroll2", "premio2");
    Rodillo(maquina, 2, "scroll3", "premio3");
    // The pay line across the three windows.
    SinToques(ui::Box(maquina, "lineaDePremio", {0, 0}, {930, 8}, Color::Hex(0xEB3B5A, 0.55f)));
}

// Builds the win panel once, with placeholder content: the manager fills in the symbol and the
// caption on each win, then shows the whole group by activating the veil, the parent of everything
// here.
void PanelPremio(Node* raiz) {
    Node* velo = ui::Box(raiz, "enhorabuena", {}, {1080, 1920}, pal::kOverlayDim);
    Node* panel = SinToques(ui::Box(velo, "panel", {0, -60}, {860, 980}, pal::kPanel, 50));
    panel->image->outlineWidth = 8;
    panel->image->outlineColor = pal::kPanelEdge;
    panel->image->shadowSize = 30;
    Node* titulo = progression_layout::Titulo(panel, "titulo", {0, -380}, {760, 110},
                                              I18NDictionary::GetText("enhorabuena"), 72);
    titulo->text->autoFit = true;
    SinToques(ui::Circle(panel, "brillo", {0, -90}, 420, Color::Hex(0xFFD54A, 0.35f)));
    Simbolo(panel, "iconoGanado", {0, -90}, {280, 300}, tragaperras::CASH);
    Node* texto = SinToques(ui::Label(panel, "descripcicon", {0, 160}, {760, 130}, "", 52, pal::kTextDark,
                                      lm::HAlign::Centre, lm::FontFace::Text));
    texto->text->wrap = true;
    texto->text->autoFit = true;
    texto->text->bold = true;
    // The machine pays into the visit's credits only; the panel says so rather than promise a balance.
    Node* nota = SinToques(ui::Label(panel, "nota", {0, 270}, {760, 80},
                                     I18NDictionary::GetText("tragaperrasSoloDiversion"), 30, pal::kTextMuted,
                                     lm::HAlign::Centre, lm::FontFace::Text));
    nota->text->wrap = true;
    nota->text->autoFit = true;
    // No action is given here; the manager's Open binds it, as it does for the spin and home
    // buttons.
    Node* continuar = ui::Button(panel, "continuar", {0, 405}, {520, 130}, pal::kButtonPrimary,
                                 I18NDictionary::GetText("continuar"), nullptr, 65);
    continuar->image->shadowSize = 16;
    ui::AddIcon(continuar, Icon::Check);
    velo->SetActive(false);
}

}  // namespace

// Sizes inside the tile are fractions of its height, so one function serves both the reels and the
// panel: a 230 x 270 reel tile gets a 135 icon and an amount in size 64.8.
Node* Simbolo(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, int simbolo) {
    Node* tile = SinToques(ui::Box(padre, nombre, pos, tam, pal::kGold, 36));
    tile->image->outlineWidth = 6;
    tile->image->outlineColor = Color::Hex(0xFFFFFF);
    tile->image->shadowSize = 10;
    // The coin is a placeholder that PonSimbolo replaces below. It stays, on the gold face and
    // with no amount, if simbolo is out of range.
    ui::IconLabel(tile, "icono", {0, -tam.y * 0.12f}, tam.y * 0.5f, Icon::Coin, Color::Hex(0xFFFFFF));
    Etiqueta(tile, "cantidad", {0, tam.y * 0.3f}, {tam.x * 0.8f, tam.y * 0.3f}, tam.y * 0.24f,
             Color::Hex(0xFFFFFF));
    PonSimbolo(tile, simbolo);
    return tile;
}

// Repaints an existing tile in place, so stopping a reel creates no nodes. A null tile or a number
// outside 0..13 leaves everything as it was, which also keeps the table lookup in bounds.
void PonSimbolo(Node* tile, int simbolo) {
    if (!tile || simbolo < 0 || simbolo >= tragaperras::kSimbolos) return;
    const Aspecto& a = kAspectos[static_cast<size_t>(simbolo)];
    tile->Image().color = a.cara;
    if (Node* icono = tile->Child("icono")) {
        icono->SetText(lm::IconText(a.icono));
        icono->text->outlineWidth = 4;
        icono->text->outlineColor = pal::kTextOutline;
    }
    if (Node* cantidad = tile->Child("cantidad")) cantidad->SetText(a.cantidad);
}

// Nodes are added from back to front, with the sky first and the win panel last, so that its veil
// covers the rest of the screen.
void Construye(lm::Scene& escena) {
    Node* raiz = escena.Root();
    SinToques(ui::Gradient(raiz, "cielo", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom));
    for (int i = 0; i < 12; ++i) {
        // Each ray is a long bar through the reels' centre, so it shows on both sides: 12 bars
        // turned 15 degrees apart (0 to 165) give 24 evenly spaced spokes.
        Node* rayo = SinToques(ui::Box(raiz, "rayo" + std::to_string(i), {0, kRodilloY}, {90, 1700},
                                       Color::Hex(0xFFFFFF, 0.05f)));
        rayo->rotation = 15.0f * static_cast<float>(i);
    }
    Node* titulo = progression_layout::Titulo(raiz, "titulo", {60, -780}, {700, 110},
                                              I18NDictionary::GetText("tragaperras"), 72);
    titulo->text->autoFit = true;
    progression_layout::Redondo(raiz, "HomeButton", {-430, -780}, pal::kButtonSecondary, Icon::Home, "", 130);

    Node* cash = SinToques(ui::Box(raiz, "cash", {0, -600}, {760, 110}, pal::kPanelDark, 55));
    cash->image->outlineWidth = 6;
    cash->image->outlineColor = pal::kBingoGoldBottom;
    Etiqueta(cash, "cashGanadoText", {0, 0}, {700, 90}, 54, pal::kTextGold);

    Maquina(raiz);

    Etiqueta(raiz, "tiradasText", {0, 270}, {900, 90}, 56, pal::kTextLight);
    Node* tirada = ui::Button(raiz, "Tirada", {0, 470}, {600, 190}, pal::kBingoGoldBottom,
                              I18NDictionary::GetText("girar"), nullptr, 95);
    // Turns the plain button into a gold gradient that matches the cabinet.
    tirada->image->gradient = lm::GradientDir::Vertical;
    tirada->image->color = pal::kBingoGoldTop;
    tirada->image->color2 = pal::kBingoGoldBottom;
    tirada->image->outlineWidth = 10;
    tirada->image->outlineColor = pal::kBingoGoldRim;
    tirada->image->shadowSize = 20;
    if (Node* t = tirada->Child("Text")) {
        t->text->fontSize = 76;
        t->text->color = pal::kBingoLabel;
        t->text->bold = true;
        t->text->autoFit = true;
    }
    Etiqueta(raiz, "tiempoTiradasText", {0, 670}, {900, 80}, 44, pal::kTextLight);

    PanelPremio(raiz);
    // Added once the tree is complete, because the controller's Open looks its nodes up by path.
    escena.AddController<SlotMachineManager>();
}

}  // namespace slot_layout
