/*
 * Builds the node tree of the match screen under one root: ConstruyePantalla calls one builder per
 * zone, and those share helpers for cards, cells, balls, veils and panels. Nothing here runs the
 * match. Nodes are left in their resting state, many of them inactive or at zero opacity, and
 * carry names by which Child can find them, so renaming one can break a lookup. Later siblings
 * draw over earlier ones, which makes the build order matter. Positions are relative to the
 * parent's centre with y growing downwards, and translated texts are fetched once, while building.
 */
#include "match/MatchLayout.h"

#include "match/ColoresPartida.h"
#include "match/TextosPartida.h"
#include "platform/Engine.h"
#include "platform/Palette.h"
#include "platform/Ui.h"

#include <algorithm>

namespace match_layout {
namespace {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;

// Indexed by column on a card but by row on the big board. The letters also serve as the names of
// a card's column nodes, and the index matches colores::kColumna.
constexpr const char* kLetras[5] = {"B", "I", "N", "G", "O"};

// Label helper that turns autoFit on. It returns the node, so callers can chain further text
// settings onto the call.
Node* Etiqueta(Node* parent, const std::string& nombre, Vec2 pos, Vec2 size, const std::string& texto,
               float tam, Color color = colores::kBlanco) {
    Node* n = ui::Label(parent, nombre, pos, size, texto, tam, color);
    n->Text().autoFit = true;
    return n;
}

// Returns its argument so it can wrap a creation call. An inactive parent hides its children as
// well, so a node inside a hidden panel needs both itself and the panel active to be seen.
Node* Oculto(Node* n) {
    n->SetActive(false);
    return n;
}

// Stacks every look a card cell can take as children of one button, with all but the white number
// hidden or transparent. A change of state then only switches layers and builds nothing. The order
// of creation is the order of drawing: backgrounds first, then the mark, the numbers, the stars
// and the small prizes.
void ConstruyeCelda(Node* columna, const std::string& nombre, Vec2 pos, Vec2 celda, Color colorColumna) {
    Node* c = ui::Box(columna, nombre, pos, celda - Vec2{8, 8}, colores::kCelda, 14);
    c->image->shadowSize = 4;
    c->Button().pressedScale = 0.96f;
    // The cell itself is 8 smaller than its grid step, which leaves the gap between neighbours,
    // and its layers are 14 smaller. A 90 by 72 step gives an 82 by 64 cell with 76 by 58 layers,
    // a rim of 3 on each side.
    Vec2 interior = celda - Vec2{14, 14};
    // This layer stays active at opacity 0, so it appears by raising the opacity alone. The layers
    // after it are inactive and need SetActive instead.
    SinToques(ui::Box(c, "casillaRoja", {}, interior, colores::kRojoCasilla, 12))->opacity = 0;
    Oculto(SinToques(ui::Box(c, "dorada", {}, interior, colores::kOro, 12)));
    Oculto(SinToques(ui::Box(c, "multiBingoImage", {}, interior, colores::kOroOscuro, 12)));
    // Round parts are sized from the shorter side so that they fit cells that aren't square: 76 by
    // 58 gives d = 58 and a mark about 53 across.
    float d = std::min(interior.x, interior.y);
    Node* marca = Oculto(SinToques(ui::Circle(c, "casillaMarcada", {}, d * 0.92f, colores::kMarca)));
    marca->image->outlineWidth = 3;
    marca->image->outlineColor = colorColumna;
    float tam = celda.y * 0.56f;
    Etiqueta(c, "numeroBlanco", {0, 2}, interior, "", tam, colores::kNumero)->Text().bold = true;
    Oculto(Etiqueta(c, "numeroLila", {0, 2}, interior, "", tam, colores::kLila));
    Oculto(Etiqueta(c, "numeroBlancoCasillaRoja", {0, 2}, interior, "", tam, colores::kBlanco));
    Node* estrella = Oculto(ui::Label(c, "estrella", {0, 0}, interior, "\xE2\x98\x85", tam * 1.5f,
                                      colores::kBlanco, lm::HAlign::Centre, lm::FontFace::Text));
    estrella->Text().outlineWidth = 2;
    estrella->Text().outlineColor = colores::kOroOscuro;
    Oculto(ui::Label(c, "estrellaMarcada", {0, 0}, interior, "\xE2\x98\x85", tam * 1.5f, colores::kOro,
                     lm::HAlign::Centre, lm::FontFace::Text));
    // The chest and the coin share the upper right corner of the cell, offset by 0.3 of the inner
    // size, so the number stays readable below and to the left of them.
    Node* cofre = Oculto(SinToques(ui::Box(c, "casillaCofre", {interior.x * 0.3f, -interior.y * 0.3f},
                                           {d * 0.38f, d * 0.3f}, Color::Hex(0x9C5A1E), 5)));
    cofre->image->outlineWidth = 3;
    cofre->image->outlineColor = colores::kOro;
    Node* coin = Oculto(SinToques(
        ui::Circle(c, "casillaCoin", {interior.x * 0.3f, -interior.y * 0.3f}, d * 0.34f, colores::kOro)));
    coin->image->outlineWidth = 3;
    coin->image->outlineColor = colores::kOroOscuro;
    Node* fw = Oculto(ui::Empty(c, "firework", {}, {10, 10}));
    fw->particles = std::make_unique<lm::ParticleBurstComponent>();
    fw->particles->speedMin = 150;
    fw->particles->speedMax = 420;
    // The image layers were silenced one by one as they were made; this pass does the same for the
    // direct children that carry text. Otherwise a number or star lying over the cell could take
    // the tap meant for the cell's button.
    for (auto& child : c->Children())
        if (child->text) child->text->raycastTarget = false;
}

// The player's side and the rival's mirror each other around x = 0, with the names and points
// aligned towards their own portrait. A change to one side's offsets needs the opposite sign on
// the other.
void ConstruyeCabecera(Node* root) {
    Node* cab =
        ui::Gradient(root, "Cabecera", {0, -870}, {1080, 180}, colores::kPanelClaro, colores::kPanel, 0);
    // The header has no children yet, so this silences only its background. Parts added below
    // aren't covered by it, which is why the portraits and the clock are passed to SinToques
    // separately and the pause button keeps its taps.
    SinToques(cab);
    // The player, left.
    Node* yo = ui::Circle(cab, "imagenUsuario", {-455, -10}, 118, colores::kLila);
    SinToques(yo)->image->outlineWidth = 5;
    yo->image->outlineColor = colores::kBlanco;
    Etiqueta(yo, "inicial", {}, {100, 100}, "", 56, colores::kBlanco);
    // An empty node that only marks a place. Its y of 90 is the lower edge of the 180 high header,
    // just under the portrait.
    ui::Empty(cab, "anclaEmojiUsuario", {-455, 90}, {80, 80});
    Etiqueta(cab, "nombreUsuario", {-270, -48}, {240, 44}, "", 32)->Text().align = lm::HAlign::Left;
    Node* pts = Etiqueta(cab, "puntosAcumuladosTxt", {-270, 8}, {240, 64}, "0", 58, colores::kOro);
    pts->Text().align = lm::HAlign::Left;
    pts->Text().bold = true;
    Etiqueta(cab, "infoUsuario", {-270, 58}, {240, 34}, "", 26, colores::kGanando)->Text().align =
        lm::HAlign::Left;
    // The clock, centre.
    Node* reloj = ui::Box(cab, "reloj", {0, -14}, {190, 92}, colores::kBlanco, 46);
    SinToques(reloj);
    Etiqueta(reloj, "tiempoText", {}, {170, 80}, "1:30", 64, colores::kNegro)->Text().bold = true;
    // The rival, right.
    Node* rival = ui::Circle(cab, "imagenRival", {455, -10}, 118, colores::kColumna[1]);
    SinToques(rival)->image->outlineWidth = 5;
    rival->image->outlineColor = colores::kBlanco;
    Etiqueta(rival, "inicial", {}, {100, 100}, "", 56, colores::kBlanco);
    ui::Empty(cab, "anclaEmojiRival", {455, 90}, {80, 80});
    Etiqueta(cab, "nombreRival", {270, -48}, {240, 44}, "", 32)->Text().align = lm::HAlign::Right;
    Node* ptsR = Etiqueta(cab, "puntosRivalTxt", {270, 8}, {240, 64}, "0", 58, colores::kBlanco);
    ptsR->Text().align = lm::HAlign::Right;
    ptsR->Text().bold = true;
    Etiqueta(cab, "infoRival", {270, 58}, {240, 34}, "", 26, colores::kPerdiendo)->Text().align =
        lm::HAlign::Right;
    // Sits under the clock: the clock ends at y 32 and this button starts at 36, both measured
    // from the header's centre.
    Node* pausa = ui::Button(cab, "botonPausa", {0, 60}, {120, 48}, colores::kPanel, "", {}, 24);
    pausa->image->outlineWidth = 2;
    ui::AddIcon(pausa, lm::Icon::Pause);
}

void ConstruyeRack(Node* root) {
    Node* rack =
        SinToques(ui::Box(root, "Rack", {0, -700}, {1040, 170}, colores::kPanel.WithAlpha(0.8f), 85));
    // The slot centres get closer together as the scales shrink. A ball of 150 is 150 wide in slot
    // 0 but 82.5 in slot 4, so even steps would leave growing gaps. The two arrays have to be
    // tuned together.
    const float xs[5] = {-410, -210, -40, 115, 255};
    const float escalas[5] = {1.0f, 0.8f, 0.7f, 0.62f, 0.55f};
    for (int i = 0; i < 5; ++i) {
        Node* p = ui::Empty(rack, "pos" + std::to_string(i), {xs[i], 0}, {150, 150});
        p->scale = {escalas[i], escalas[i]};
    }
    // The exit slot lies past the right edge: its centre is at 640 and half its scaled width is
    // 37.5, so it starts at 602.5, while half the 1080 wide screen is 540.
    ui::Empty(rack, "basura", {640, 0}, {150, 150})->scale = {0.5f, 0.5f};
    // Eight reusable balls wait hidden at the place of slot 0. That is more than the five visible
    // slots, which leaves spares while others are on the move. They are built at full size, since
    // the slots carry the scale.
    Node* pool = ui::Empty(rack, "poolBolas", {-410, 0}, {150, 150});
    for (int i = 0; i < 8; ++i)
        Oculto(ConstruyeBola(pool, "bola" + std::to_string(i), 150));
    Etiqueta(rack, "ultimas", {420, 0}, {150, 60}, "", 24, colores::kLetraSinBoost);
}

void ConstruyeCartonGrande(Node* root) {
    Node* tablero = SinToques(ui::Box(root, "cartonGrande", {0, -537}, {1040, 150}, colores::kTablero, 18));
    // The grid step of the called-numbers board. Fifteen columns of 64 take 960 of the 1040 width,
    // which leaves room for the letters on the left.
    const Vec2 celda{64, 28};
    for (int fila = 0; fila < 5; ++fila) {
        ui::Label(tablero, std::string("letra") + kLetras[fila], {-500, -56.f + fila * 28}, {30, 28},
                  kLetras[fila], 22, colores::kColumna[fila]);
    }
    // k counts from 0 and names the cell, while the label shows k + 1. For k = 37, fila is 2 and
    // col is 7, so the cell lands at (0, 0), the middle of the board, in the N row, and reads 38.
    // Code that looks up a called number must subtract one.
    for (int k = 0; k < 75; ++k) {
        int fila = k / 15, col = k % 15;
        Vec2 pos{-448.f + col * celda.x, -56.f + fila * celda.y};
        Node* c = SinToques(ui::Box(tablero, std::to_string(k), pos, celda - Vec2{4, 4}, colores::kPanel, 6));
        SinToques(ui::Box(c, "casillaMarcada", {}, celda - Vec2{4, 4}, colores::kColumna[fila], 6))
            ->SetActive(false);
        // The cover hides the mark until the number is called.
        SinToques(ui::Box(c, "casillaRoja", {}, celda - Vec2{4, 4}, colores::kPanel, 6));
        Node* t = ui::Label(c, "numeroBlanco", {}, celda, std::to_string(k + 1), 21, colores::kBlanco);
        t->Text().raycastTarget = false;
        t->Text().bold = true;  // thin strokes at this size fade out in a small window
    }
}

void ConstruyeBarra(Node* root) {
    Node* barra = SinToques(ui::Box(root, "barra", {0, -432}, {900, 30}, colores::kPanel, 15));
    barra->image->outlineWidth = 2;
    barra->image->outlineColor = colores::kOroOscuro;
    // Two units smaller than the bar on each side, the same as the outline's width. The fill
    // starts at 0, so the bar looks empty until fillAmount is raised.
    Node* fill = SinToques(ui::Box(barra, "barraAmarilla", {}, {896, 26}, colores::kEnergia, 13));
    fill->image->fillMethod = lm::FillMethod::Horizontal;
    fill->image->fillAmount = 0;
    ui::Empty(barra, "inicioEnergiaBoost", {440, 0}, {10, 10});
    // The spark starts transparent on the same spot as inicioEnergiaBoost, so that marker still
    // holds the starting point after the spark has been moved.
    Node* chispa = SinToques(ui::Circle(barra, "energiaBoost", {440, 0}, 46, colores::kEnergia));
    chispa->opacity = 0;
    // The booster uses left, named by the booster icon before the number.
    ui::IconLabel(root, "usosBoosterIcono", {474, -432}, 28, lm::Icon::Booster, colores::kOro);
    Etiqueta(root, "usosBoosterTxt", {512, -432}, {44, 40}, "0", 30, colores::kOro);
}

void ConstruyeCartones(Node* root, int cartonesEnPantalla) {
    // One card gets large cells and the builder returns early, so neither the card tabs nor
    // botonCartonCompleto exist on that screen. Code that looks them up has to allow for this. Any
    // count other than 1 builds three cards.
    if (cartonesEnPantalla == 1) {
        ConstruyeCarton(root, "carton1", {0, 60}, {166, 166}, 1);
        return;
    }
    // Three cards stack two above one: sized so the lower card's tab clears the upper cards and the
    // booster boxes stay uncovered.
    // The upper pair keeps a clear margin from the screen's edges and between each other.
    const Vec2 celda{90, 72};
    // With this step a card measures 474 by 420. The upper pair spans x from -484 to -10 and from
    // 10 to 484, and ends at y 60. The lower card's tab starts at 72 and the card ends at 530,
    // just above the booster boxes at 535. A larger step makes these overlap.
    ConstruyeCarton(root, "carton1", {-247, -150}, celda, 1);
    ConstruyeCarton(root, "carton2", {247, -150}, celda, 2);
    ConstruyeCarton(root, "carton3", {0, 320}, celda, 3);
    // Card switching: small tab buttons on the left edge.
    for (int i = 1; i <= 3; ++i) {
        Node* b = ui::Button(root, "botonCarton" + std::to_string(i), {-400, 190.f + (i - 1) * 120},
                             {70, 100}, colores::kColumna[i - 1], std::to_string(i), {}, 18);
        // A card icon over the card's number.
        Node* numero = b->Child("Text");
        // Moves the label down and shortens it to free the upper half of the button for the icon.
        numero->position.y = 22;
        numero->size.y = 46;
        ui::IconLabel(b, "icono", {0, -22}, 34, lm::Icon::Cards, colores::kBlanco);
        // The card tabs start hidden while the full-card button below starts visible.
        b->SetActive(false);
    }
    Node* completo =
        ui::Button(root, "botonCartonCompleto", {400, 190}, {110, 100}, colores::kPanelClaro, "", {}, 18);
    ui::AddIcon(completo, lm::Icon::Cards);
    completo->SetActive(true);
}

// Three booster boxes at x -390, -160 and 70, with a round stack of booster kinds to their right.
// Each box hangs from an empty parent together with its pointing hand, so the hand isn't part of
// the tappable box.
void ConstruyeBoosters(Node* root) {
    Node* zona = ui::Empty(root, "zonaBoosters", {0, 640}, {1080, 240});
    for (int i = 1; i <= 3; ++i) {
        Node* caja = ui::Empty(zona, "boost" + std::to_string(i), {-390.f + (i - 1) * 230, 0}, {210, 220});
        Node* b = ui::Box(caja, "botonBoost" + std::to_string(i), {}, {200, 210}, colores::kPanelClaro, 26);
        b->Button();
        b->image->outlineWidth = 4;
        b->image->outlineColor = colores::kLila;
        b->image->shadowSize = 8;
        Node* fondo = SinToques(ui::Box(b, "fondo", {0, -20}, {170, 120}, colores::kPanel, 20));
        Etiqueta(fondo, "icono", {}, {150, 100}, "", 60, colores::kOro)->Text().font = lm::FontFace::Text;
        Etiqueta(b, "etiqueta", {0, 62}, {190, 40}, Traduce("addBosters"), 26, colores::kLetraSinBoost);
        // The cost tag deliberately reaches past the box: its right edge is at 113 against the
        // box's 100, and its top at -111 against -105.
        Node* coste = SinToques(ui::Box(b, "coste", {70, -88}, {86, 46}, colores::kPanel, 23));
        Etiqueta(coste, "textoCoste", {}, {80, 40}, "1", 28, colores::kBoosterCost);
        // The first hand has no number in its name; the others are manoBoosterGratis2 and
        // manoBoosterGratis3. A loop over the boxes has to treat box 1 apart.
        Node* mano = Oculto(ui::Label(
            caja, "manoBoosterGratis" + std::string(i == 1 ? "" : std::to_string(i)), {60, 80}, {80, 80},
            "\xE2\x98\x9D", 64, colores::kBlanco, lm::HAlign::Centre, lm::FontFace::Text));
        mano->Text().raycastTarget = false;
    }
    // The kind-button stack, right of the boxes.
    Node* stack = ui::Empty(zona, "stack", {400, -10}, {220, 220});
    // A corner radius of 95 on a side of 190 turns the box into a circle, which the kind buttons
    // of 170 leave visible as a rim.
    Node* boton = ui::Box(stack, "botonBoosters", {}, {190, 190}, colores::kPanel, 95);
    SinToques(boton)->opacity = 0.5f;
    boton->image->outlineWidth = 4;
    boton->image->outlineColor = colores::kOro;
    // Three small tokens above the stack at x -60, 0 and 60. They stay active but transparent, so
    // opacity alone shows them.
    const char* fichas[3] = {"fichaDebajo", "fichadebajo1", "fichadebajo2"};
    for (int i = 0; i < 3; ++i) {
        Node* f = SinToques(ui::Circle(stack, fichas[i], {-60.f + i * 60, 100}, 54, colores::kPanelClaro));
        f->opacity = 0;
        Etiqueta(f, "icono", {}, {50, 50}, "", 28, colores::kOro)->Text().font = lm::FontFace::Text;
    }
    const char* tipos[4] = {"botonBolaDeOro", "botonMarcaLibre", "botonDoblePuntos", "botonTiempo"};
    // Golden ball and free daub by icon; double points and added time say what they give.
    const std::string iconos[4] = {lm::IconText(lm::Icon::Star), lm::IconText(lm::Icon::Check), "x2", "+10"};
    // The four arrays here are parallel, one entry per booster kind. The first two symbols come
    // from the icon font and would not draw properly in the text font, so a new or moved kind must
    // be changed in all four.
    const lm::FontFace caras[4] = {lm::FontFace::Icons, lm::FontFace::Icons, lm::FontFace::Text,
                                   lm::FontFace::Text};
    const Color fondos[4] = {colores::kOro, colores::kColumna[3], colores::kColumna[1], colores::kColumna[0]};
    for (int i = 0; i < 4; ++i) {
        Node* k = ui::Circle(stack, tipos[i], {}, 170, fondos[i]);
        // All four kinds lie on the same spot, hidden and not interactable. Showing one therefore
        // takes two steps: activating it lets it be seen, and interactable lets it be pressed.
        k->Button().interactable = false;
        k->SetActive(false);
        ui::Label(k, "icono", {}, {150, 150}, iconos[i], 64, colores::kBlanco, lm::HAlign::Centre, caras[i])
            ->Text()
            .raycastTarget = false;
    }
    // Left visible, so the stack starts in its empty state. It is silenced like other decoration
    // and can't take a tap from what lies under it.
    Node* vacio = SinToques(ui::Circle(stack, "botonVacio", {}, 170, colores::kPanelClaro.WithAlpha(0.5f)));
    Etiqueta(vacio, "texto", {}, {150, 60}, "", 26, colores::kLetraSinBoost);
    Node* lleno = SinToques(ui::Box(stack, "etiquetaLleno", {0, -110}, {150, 40}, colores::kColumna[1], 20));
    lleno->opacity = 0;
    Etiqueta(lleno, "texto", {}, {140, 36}, Traduce("lleno"), 24, colores::kBlanco);
    ui::AddIcon(ui::Button(zona, "abrirPanelBoosters", {-470, -125}, {110, 56}, colores::kPanel, "", {}, 28),
                lm::Icon::Info);
}

// The outer box holds the button and stays the same while two silenced faces inside it, lilac and
// gold, change its look. Taps reach the same node whichever face shows.
void ConstruyeBingo(Node* root) {
    Node* boton = ui::Box(root, "bingoButton", {0, 850}, {640, 140}, colores::kLila, 70);
    boton->Button();
    boton->image->shadowSize = 12;
    Node* lila = SinToques(ui::Gradient(boton, "bingoButtonLila", {}, {640, 140}, colores::kLila,
                                        lm::palette::kBingoLilacBottom, 70));
    Etiqueta(lila, "texto", {0, 4}, {600, 120}, "BINGO", 96, colores::kBlanco)->Text().bold = true;
    Node* oro =
        Oculto(SinToques(ui::Gradient(boton, "bingoButtonGold", {}, {600, 112}, lm::palette::kBingoGoldTop,
                                      lm::palette::kBingoGoldBottom, 56)));
    // The gold face is both inactive and transparent: it has to be activated first and then faded
    // in. The same pairing is used for the groups and tips further down.
    oro->opacity = 0;
    oro->image->outlineWidth = 6;
    oro->image->outlineColor = lm::palette::kBingoGoldRim;
    Node* t = Etiqueta(oro, "texto", {0, 4}, {560, 100}, "BINGO", 92, lm::palette::kBingoLabel);
    t->Text().bold = true;
    Node* mano = Oculto(ui::Label(root, "manoBingo", {250, 910}, {110, 110}, "\xE2\x98\x9D", 90,
                                  colores::kBlanco, lm::HAlign::Centre, lm::FontFace::Text));
    mano->Text().raycastTarget = false;
}

// Timed effect signs and floating messages. The signs are inactive and transparent; the messages
// stay active and wait to the left of the screen.
void ConstruyeGrupos(Node* root) {
    Node* x2 = Oculto(
        SinToques(ui::Box(root, "doblePuntosGroup", {-380, -350}, {220, 70}, colores::kColumna[1], 35)));
    x2->opacity = 0;
    Etiqueta(x2, "etiquetaMultiplicadorDePuntos", {-45, 0}, {100, 60}, "X2", 44, colores::kBlanco)
        ->Text()
        .bold = true;
    Etiqueta(x2, "texto", {60, 0}, {90, 60}, "10", 40, colores::kOro);
    Node* exp =
        Oculto(SinToques(ui::Box(root, "dobleExpGroup", {380, -350}, {220, 70}, colores::kColumna[3], 35)));
    exp->opacity = 0;
    Etiqueta(exp, "etiqueta", {-45, 0}, {100, 60}, "EXP", 36, colores::kBlanco);
    Etiqueta(exp, "texto", {60, 0}, {90, 60}, "10", 40, colores::kOro);
    // Same centre as the ball rack and built after it, so while it shows it covers the middle of
    // the rack.
    Node* ml =
        Oculto(SinToques(ui::Box(root, "marcaLibre", {0, -700}, {700, 150}, colores::kColumna[3], 40)));
    ml->opacity = 0;
    Etiqueta(ml, "titulo", {-80, 0}, {480, 120}, Traduce("marcaLibre"), 50, colores::kBlanco);
    Etiqueta(ml, "texto", {260, 0}, {120, 120}, "10", 70, colores::kOro);
    // Centred at -700 and 760 wide, its box reaches x = -320, inside the screen's left edge at
    // -540. Its start position therefore doesn't hide it completely, and opacity 0 does the rest.
    Node* mm = Etiqueta(root, "mensajesMarcas", {-700, -330}, {760, 90}, "", 60, colores::kMensajes);
    mm->Text().outlineWidth = 4;
    mm->Text().bold = true;
    mm->opacity = 0;
    // These two markers hold the start and the end of the message's path. The first repeats the
    // label's own position, so both must be changed together.
    ui::Empty(root, "posicionSalidaMensajesMarcas", {-700, -330}, {10, 10});
    ui::Empty(root, "posicionFinalMensajesMarcas", {0, -330}, {10, 10});
    // At 300 wide this label ends at x = -550, just outside the screen, so it needs no opacity of
    // 0 to stay out of sight.
    Node* mp = Etiqueta(root, "mensajesPuntos", {-700, -800}, {300, 70}, "", 52, colores::kOro);
    mp->Text().outlineWidth = 4;
}

// Banners wait off the left side: centred at -1400 and 1000 wide, they end at x = -900. They stay
// active there and take no taps as they cross the cards.
Node* Banner(Node* root, const std::string& nombre, const std::string& texto, float tam, Color color) {
    Node* b = ui::Label(root, nombre, {-1400, 0}, {1000, 300}, texto, tam, color);
    b->Text().outlineWidth = 8;
    b->Text().outlineColor = colores::kPanel;
    b->Text().bold = true;
    b->Text().raycastTarget = false;
    return b;
}

void ConstruyeBanners(Node* root) {
    Node* grupo = ui::Empty(root, "banners", {}, {1080, 1920});
    Banner(grupo, "cuentaAtrasEmpezar3", "3", 300, colores::kOro);
    Banner(grupo, "cuentaAtrasEmpezar2", "2", 300, colores::kOro);
    Banner(grupo, "cuentaAtrasEmpezar1", "1", 300, colores::kOro);
    Banner(grupo, "empezarText", Traduce("empezar"), 160, colores::kBlanco);
    Banner(grupo, "cuentaAtras3", "3", 300, colores::kRojo);
    Banner(grupo, "cuentaAtras2", "2", 300, colores::kRojo);
    Banner(grupo, "cuentaAtras1", "1", 300, colores::kRojo);
    Banner(grupo, "juegoTerminado", Traduce("gameOver"), 120, colores::kBlanco);
    Banner(grupo, "quedan30segunos", Traduce("quedan30segundos"), 100, colores::kOro);
    // This sign and cartelBingo don't slide. They replace the waiting position with a central one
    // and start transparent, so they only need fading in.
    Node* over = Banner(grupo, "gameOverCartel", Traduce("juegoTerminado"), 150, colores::kOro);
    over->position = {0, 0};
    over->opacity = 0;
    Node* bingo = Banner(grupo, "cartelBingo", "BINGO!", 200, colores::kOro);
    bingo->position = {0, -100};
    bingo->opacity = 0;
    // Entry, rest and exit points for the sliding banners. The first must match the x used in
    // Banner, or a banner would jump when it is sent back to its start.
    ui::Empty(grupo, "posicionInicialBanner", {-1400, 0}, {10, 10});
    ui::Empty(grupo, "posicionFinalBanner", {0, 0}, {10, 10});
    // Far enough that a banner leaving in a tenth of a second is out of sight from its first frame on: a
    // digit half off the right edge never shows.
    ui::Empty(grupo, "posicionFueraBanner", {6000, 0}, {10, 10});
}

void ConstruyePanelBoosters(Node* root) {
    // Only the veil is hidden. The panel inside stays active, so switching the veil shows or hides
    // everything at once and also decides whether taps to the match are blocked.
    Node* velo = Oculto(Velo(root, "panelBoosters"));
    Node* p = Panel(velo, "contenido", {0, 0}, {920, 900}, Traduce("boosters"));
    Node* t = Etiqueta(p, "descripcion", {0, -40}, {820, 560}, Traduce("tutorial4"), 40, colores::kBlanco);
    t->Text().wrap = true;
    ui::AddIcon(
        ui::Button(p, "cerrarPanelBoosters", {0, 360}, {360, 110}, colores::kLila, Traduce("cerrar"), {}, 40),
        lm::Icon::Close);
}

void ConstruyeTerminar(Node* root) {
    Node* velo = Oculto(Velo(root, "panelTerminarJuego"));
    // Inactive and transparent at once, unlike the booster panel: after activation the question
    // stays invisible until its opacity is raised, though its veil is already there.
    velo->opacity = 0;
    Node* p = Panel(velo, "contenido", {}, {860, 560}, Traduce("terminarPartida"));
    Etiqueta(p, "pregunta", {0, -40}, {780, 160}, Traduce("seguroTerminar"), 42)->Text().wrap = true;
    ui::AddIcon(
        ui::Button(p, "aceptar", {-190, 170}, {320, 110}, colores::kColumna[1], Traduce("si"), {}, 40),
        lm::Icon::Check);
    ui::AddIcon(ui::Button(p, "cancelar", {190, 170}, {320, 110}, colores::kLila, Traduce("no"), {}, 40),
                lm::Icon::Close);
}

void ConstruyeTutorial(Node* root) {
    // Activating the group brings up only the veil and the page dots. Each step, the hand, the
    // ring and the two extra panels are hidden on their own and must be activated one at a time.
    Node* grupo = Oculto(Velo(root, "TutorialGroup", 0.7f));
    // Each entry is both the panel's node name and the key of its text, so renaming a step also
    // changes which translation it asks for.
    const char* titulos[9] = {"tutorial1", "tutorial2", "tutorial3", "tutorial4", "tutorial5",
                              "tutorial6", "tutorial7", "tutorial8", "tutorial9"};
    for (int i = 0; i < 9; ++i) {
        Node* p = Oculto(Panel(grupo, titulos[i], {0, 250}, {940, 760}, Traduce("comoJugar")));
        Node* t = Etiqueta(p, "texto", {0, -40}, {840, 460}, Traduce(titulos[i]), 42);
        t->Text().wrap = true;
        ui::AddIcon(
            ui::Button(p, "siguiente", {0, 290}, {380, 110}, colores::kLila, Traduce("continuar"), {}, 40),
            lm::Icon::Right);
    }
    // Dots at x -60, 0 and 60, with the first one lit and the others dimmed to 0.3. There are
    // three dots for nine steps, so they can't stand for single panels.
    for (int i = 1; i <= 3; ++i)
        SinToques(ui::Circle(grupo, "puntos" + std::to_string(i), {-60.f + (i - 1) * 60, 700}, 30,
                             colores::kBlanco))
            ->opacity = i == 1 ? 1.f : 0.3f;
    Node* mano = Oculto(ui::Label(grupo, "tutorialHand", {}, {140, 140}, "\xE2\x98\x9D", 120,
                                  colores::kBlanco, lm::HAlign::Centre, lm::FontFace::Text));
    mano->Text().raycastTarget = false;
    // A child of the hand, so the number moves and hides together with it.
    Etiqueta(mano, "casillaTutorialText", {0, -110}, {140, 70}, "", 56, colores::kOro);
    Oculto(SinToques(ui::Ring(grupo, "tutorialShine", {}, 220, 10, colores::kOro)));
    Node* fb = Oculto(Panel(grupo, "firstBingo", {0, 250}, {940, 700}, "BINGO!"));
    Etiqueta(fb, "texto", {0, -40}, {840, 400}, Traduce("tutorial9"), 42)->Text().wrap = true;
    ui::AddIcon(
        ui::Button(fb, "siguiente", {0, 260}, {380, 110}, colores::kLila, Traduce("continuar"), {}, 40),
        lm::Icon::Right);
    Node* sb = Oculto(Panel(grupo, "tutorialSe_alarBooster", {0, 200}, {940, 640}, Traduce("boosters")));
    const char* objetos[4] = {"bolaDeOroObject", "marcaLibreObject", "doblePuntosObject", "timeObject"};
    const char* claves[4] = {"bolaDeOroDesc", "marcaLibreDesc", "doblePuntosDesc", "tiempoDesc"};
    // The four descriptions overlap in the same place, all hidden. Exactly one should be active at
    // a time, or the texts print over each other.
    for (int i = 0; i < 4; ++i)
        Oculto(Etiqueta(sb, objetos[i], {0, -40}, {840, 320}, Traduce(claves[i]), 40))->Text().wrap = true;
    ui::AddIcon(ui::Button(sb, "usar", {0, 230}, {380, 110}, colores::kOro, Traduce("usar"), {}, 40),
                lm::Icon::Booster);

    // One-time booster tips: they stop the match clock, not the engine's time.
    Node* holder = Oculto(Velo(root, "boosterTutorial", 0.55f));
    const char* tips[6] = {"tutorialBoost",      "tutorialPrimerBoost", "tutorialBolaDeOro",
                           "tutorialMarcaLibre", "tutorialTiempo",      "tutorialX2"};
    // Parallel to tips and textosTips. The first two tips share the same title and text but are
    // separate nodes, so each can be shown and closed independently.
    const char* titulosTips[6] = {"boosters", "boosters", "bolaDeOro", "marcaLibre", "time", "doblePuntos"};
    const char* textosTips[6] = {"primerBoosterTip", "primerBoosterTip", "bolaDeOroDesc",
                                 "marcaLibreDesc",   "tiempoDesc",       "doblePuntosDesc"};
    for (int i = 0; i < 6; ++i) {
        Node* p = Oculto(Panel(holder, tips[i], {0, 100}, {900, 640}, Traduce(titulosTips[i])));
        // Each tip needs three things to be seen: the holder active, the tip itself active, and
        // its opacity raised.
        p->opacity = 0;
        Etiqueta(p, "texto", {0, -30}, {800, 340}, Traduce(textosTips[i]), 40)->Text().wrap = true;
        ui::AddIcon(
            ui::Button(p, "cerrar", {0, 230}, {360, 110}, colores::kLila, Traduce("continuar"), {}, 40),
            lm::Icon::Right);
    }
    // One-time tips of the start.
    Node* tips2 = Oculto(Panel(root, "tutorialBooster2Cartones", {0, 350}, {900, 420}, Traduce("boosters")));
    Etiqueta(tips2, "texto", {0, -10}, {800, 200}, Traduce("tutorialBooster"), 38)->Text().wrap = true;
    ui::AddIcon(ui::Button(tips2, "cerrar", {0, 140}, {300, 90}, colores::kLila, "OK", {}, 36),
                lm::Icon::Check);
    // Like the tip before it, this one hangs straight from the root without a veil, so nothing
    // blocks taps on the parts of the screen it leaves uncovered.
    Node* inv = Oculto(Panel(root, "inventarioBoosterTip", {0, 350}, {900, 420}, Traduce("boosters")));
    Etiqueta(inv, "texto", {0, -10}, {800, 200}, Traduce("elegirBoosters"), 38)->Text().wrap = true;
    ui::AddIcon(ui::Button(inv, "cerrar", {0, 140}, {300, 90}, colores::kLila, "OK", {}, 36),
                lm::Icon::Check);
}

}  // namespace

// Stops a node and the decoration below it from catching taps, then returns the node so the call
// can wrap a creation. It works on the tree as it stands: children added afterwards aren't
// affected and need their own call.
lm::Node* SinToques(lm::Node* nodo) {
    if (nodo->image) nodo->image->raycastTarget = false;
    if (nodo->text) nodo->text->raycastTarget = false;
    // A child with a button is skipped along with everything under it, so real controls inside a
    // silenced area still work. The check covers children only: a button node passed in directly
    // would lose its own taps.
    for (auto& c : nodo->Children())
        if (!c->button) SinToques(c.get());
    return nodo;
}

// A full-screen dark sheet used as the parent of a dialog. Since the dialog hangs from it, hiding
// the sheet hides both.
lm::Node* Velo(lm::Node* parent, const std::string& nombre, float alfa) {
    Node* v = ui::Box(parent, nombre, {}, {lm::Engine::kCanvasWidth, lm::Engine::kCanvasHeight},
                      colores::kNegro.WithAlpha(alfa));
    v->image->raycastTarget = true;  // swallows taps meant for what lies beneath
    return v;
}

lm::Node* Panel(lm::Node* parent, const std::string& nombre, Vec2 pos, Vec2 size, const std::string& titulo) {
    Node* p = ui::Gradient(parent, nombre, pos, size, colores::kPanelClaro, colores::kPanel, 36);
    p->image->outlineWidth = 5;
    p->image->outlineColor = colores::kLila;
    p->image->shadowSize = 16;
    // The title keeps a fixed distance of 70 from the top edge whatever the height: a panel 900
    // high puts it at y = -380. Content is placed by the caller, who has to leave that strip free.
    Node* t = Etiqueta(p, "titulo", {0, -size.y / 2 + 70}, {size.x - 60, 90}, titulo, 60, colores::kOro);
    t->Text().bold = true;
    return p;
}

// Makes a single cell outside a card. The inner builder returns nothing, so the node is fetched
// back by name, which should be unique under the parent.
lm::Node* ConstruyeCasilla(lm::Node* parent, const std::string& nombre, Vec2 pos, Vec2 celda,
                           Color colorColumna) {
    ConstruyeCelda(parent, nombre, pos, celda, colorColumna);
    return parent->Child(nombre);
}

// Every part is a fraction of the diameter, so one builder serves any size: at 150 the face is 99
// across and the number's text is 51 high. The outer node is empty and the drawing hangs from
// bolaImage, so the picture can change apart from the node that is moved.
lm::Node* ConstruyeBola(lm::Node* parent, const std::string& nombre, float diametro) {
    Node* bola = ui::Empty(parent, nombre, {}, {diametro, diametro});
    Node* img = SinToques(ui::Gradient(bola, "bolaImage", {}, {diametro, diametro}, colores::kColumna[0],
                                       colores::kColumna[0], diametro / 2));
    // Both gradient ends start with the B colour and the letter as "B". These are placeholders to
    // be set together with the number, which starts blank.
    img->image->shape = lm::Shape::Ellipse;
    img->image->shadowSize = 6;
    SinToques(ui::Circle(img, "cara", {}, diametro * 0.66f, colores::kBlanco));
    Node* timer =
        SinToques(ui::Ring(img, "tiempoBola", {}, diametro * 0.92f, diametro * 0.07f, colores::kBlanco));
    // A radial fill lets the ring shrink as a timer. At 1 it is drawn whole.
    timer->image->fillMethod = lm::FillMethod::Radial;
    timer->image->fillAmount = 1;
    Etiqueta(img, "letra", {0, -diametro * 0.2f}, {diametro * 0.4f, diametro * 0.22f}, "B", diametro * 0.18f,
             colores::kNumero);
    Node* num = Etiqueta(img, "numeroText", {0, diametro * 0.06f}, {diametro * 0.6f, diametro * 0.38f}, "",
                         diametro * 0.34f, colores::kNumero);
    num->Text().bold = true;
    Node* tachada =
        SinToques(ui::Box(img, "tachada", {}, {diametro * 0.9f, diametro * 0.08f}, colores::kRojo, 4));
    // The strike bar is tilted once here and hidden, so crossing out a ball only needs activating
    // it.
    tachada->rotation = -35;
    tachada->SetActive(false);
    return bola;
}

// Builds one card of five lettered columns with 24 playable cells and a fixed star. Cells are
// reached through column and index, for example "G" then "3", not by row.
lm::Node* ConstruyeCarton(lm::Node* parent, const std::string& nombre, Vec2 pos, Vec2 celda, int numero) {
    float cabecera = celda.y * 0.5f;
    // Five cells each way plus a letter strip half a cell high and a margin of 12 all round. Cells
    // of 166 by 166 give a card of 854 by 937.
    Vec2 tam{celda.x * 5 + 24, celda.y * 5 + cabecera + 24};
    Node* carton = ui::Box(parent, nombre, pos, tam, colores::kPanelClaro, 28);
    carton->image->raycastTarget = false;
    carton->image->shadowSize = 14;
    carton->image->outlineWidth = 4;
    carton->image->outlineColor = colores::kLila;
    float arriba = -tam.y / 2 + 12;
    // The numbered tab is a child of the card's parent, not of the card, so hiding or moving the
    // card leaves it behind and it has to be handled too. It overlaps the card's top edge by 2 so
    // that no gap shows.
    Node* tab =
        SinToques(ui::Box(parent, "cartulina" + std::to_string(numero),
                          pos + Vec2{-tam.x / 2 + 60, -tam.y / 2 - 18}, {100, 40}, colores::kLila, 14));
    Etiqueta(tab, "texto", {}, {90, 36}, std::to_string(numero), 28, colores::kBlanco);
    for (int col = 0; col < 5; ++col) {
        float x = -celda.x * 2 + col * celda.x;
        Node* h =
            SinToques(ui::Box(carton, std::string("cabecera") + kLetras[col], {x, arriba + cabecera / 2},
                              {celda.x - 8, cabecera - 6}, colores::kColumna[col], 12));
        Etiqueta(h, "letra", {}, {celda.x - 12, cabecera - 8}, kLetras[col], cabecera * 0.72f,
                 colores::kBlanco)
            ->Text()
            .bold = true;
        // The column is centred on the card's own y of 0, so a cell's y inside it is the same as
        // on the card and needs no conversion.
        Node* columna = ui::Empty(carton, kLetras[col], {x, 0}, {celda.x, tam.y});
        int indice = 0;
        for (int fila = 0; fila < 5; ++fila) {
            // The added half places the centre of the cell. With cells of 166, arriba is -456.5,
            // so row 0 is at -290.5 and row 4 at 373.5, which ends 12 above the lower edge.
            float y = arriba + cabecera + celda.y * (fila + 0.5f) - 0;
            // The middle square is always a star: it hangs from the card rather than the column,
            // and has no button. Because it doesn't use up an index, column N only has cells 0 to
            // 3, and its row 3 is cell 2.
            if (col == 2 && fila == 2) {
                Node* centro =
                    ui::Box(carton, "casillaEstrella", {x, y}, celda - Vec2{8, 8}, colores::kOro, 14);
                centro->image->raycastTarget = false;
                ui::Label(centro, "estrella", {}, celda - Vec2{14, 14}, "\xE2\x98\x85", celda.y * 0.8f,
                          colores::kBlanco, lm::HAlign::Centre, lm::FontFace::Text);
                continue;
            }
            ConstruyeCelda(columna, std::to_string(indice++), {0, y}, celda, colores::kColumna[col]);
        }
    }
    return carton;
}

// Entry point, meant to run once on an empty root, since a second run would add every node again.
// The order of the calls is the order of the layers: background, play area, banners, dialogs,
// tutorial and finally the summary slot over everything.
void ConstruyePantalla(lm::Node* root, int cartonesEnPantalla) {
    ui::Gradient(root, "Fondo", {}, {lm::Engine::kCanvasWidth, lm::Engine::kCanvasHeight},
                 colores::kFondoArriba, colores::kFondoAbajo)
        ->image->raycastTarget = false;
    ConstruyeCabecera(root);
    ConstruyeRack(root);
    ConstruyeCartonGrande(root);
    ConstruyeBarra(root);
    ConstruyeCartones(root, cartonesEnPantalla);
    // Built straight after the cards so that it darkens them but stays below the groups, boosters
    // and banners. It is silenced, so taps pass through to the cards, and it needs both activation
    // and opacity to show.
    Node* overlay = Oculto(SinToques(
        ui::Box(root, "overlayCartonCompleto", {0, 60}, {1000, 900}, colores::kNegro.WithAlpha(0.55f), 28)));
    overlay->opacity = 0;
    ConstruyeGrupos(root);
    ConstruyeBoosters(root);
    ConstruyeBingo(root);
    ConstruyeBanners(root);
    ConstruyePanelBoosters(root);
    ConstruyeTerminar(root);
    ConstruyeTutorial(root);
    // The summary panel is built into this slot by the summary's own layout.
    Oculto(ui::Empty(root, "finalScreen", {}, {lm::Engine::kCanvasWidth, lm::Engine::kCanvasHeight}));
}

}  // namespace match_layout
