/*
 * Builds the mini-game's whole screen as a node tree and then adds the controllers that drive it.
 * Pieces are laid from back to front on a 1080 by 1920 canvas centred on zero, with y growing
 * downwards, so the order of the calls in Construye decides what covers what. Node names are a
 * contract: code such as the bot finds pieces by paths like "scorePanel/panel/continuar". Pieces
 * needed only at some moments are built hidden and switched on later. ConstruyeBola and
 * PuntosFlotantes add nodes to the finished screen during play.
 */
#include "economy/MiniGameLayout.h"

#include <string>

#include "economy/MiniGameAjustes.h"
#include "economy/MiniGameManager.h"
#include "match/BolaDeOroManager.h"
#include "match/MatchLayout.h"
#include "platform/Palette.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"

namespace minigame_layout {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
using progression_layout::SinToques;

namespace {

std::string T(const char* clave) {
    return I18NDictionary::GetText(clave);
}

// A label that shrinks to its box, so no language's text is cut.
Node* Texto(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, const std::string& texto, float letra,
            Color color, lm::HAlign alin = lm::HAlign::Centre) {
    Node* n = SinToques(ui::Label(padre, nombre, pos, tam, texto, letra, color, alin));
    n->text->autoFit = true;
    return n;
}

// Expects a node that carries text, as there is no check, and returns it so that further settings
// can be chained.
Node* ConContorno(Node* n, float grosor = 4) {
    n->text->outlineWidth = grosor;
    n->text->outlineColor = pal::kTextOutline;
    return n;
}

// A hidden piece still exists in the tree, so showing it later is a matter of activating it, with
// no building in the middle of a round.
Node* Oculto(Node* n) {
    n->SetActive(false);
    return n;
}

Node* Boton(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, Color color, const std::string& texto,
            lm::Icon icono) {
    Node* b = ui::Button(padre, nombre, pos, tam, color, texto, nullptr, 30);
    b->image->shadowSize = 12;
    // The label is touched only if it is found, because a button may be made with an empty text,
    // as "cerrar" is.
    if (Node* t = b->Child("Text")) t->text->autoFit = true;
    ui::AddIcon(b, icono);
    return b;
}

void Cabecera(Node* raiz) {
    Node* cerrar = Boton(raiz, "cerrar", {-440, -880}, {150, 110}, pal::kButtonDanger, "", lm::Icon::Back);
    cerrar->image->shadowSize = 10;
    Node* ronda = SinToques(ui::Box(raiz, "cabecera", {0, -880}, {420, 120}, pal::kPanelDark, 30));
    ronda->image->outlineWidth = 5;
    ronda->image->outlineColor = pal::kPanelDarkEdge;
    Texto(ronda, "rondaRotulo", {0, -30}, {380, 44}, T("ronda"), 36, pal::kTextMuted);
    // The starting text has to agree with kMaxRounds, which is 5.
    ConContorno(Texto(ronda, "roundText", {0, 20}, {380, 66}, "1/5", 58, pal::kTextLight))->text->bold = true;
    Node* reloj = SinToques(ui::Box(raiz, "reloj", {380, -880}, {240, 120}, pal::kPanelDark, 30));
    reloj->image->outlineWidth = 5;
    reloj->image->outlineColor = pal::kBingoGoldBottom;
    ui::IconLabel(reloj, "icono", {-70, 0}, 56, lm::Icon::Timer, pal::kGold);
    ConContorno(Texto(reloj, "roundTimer", {30, 2}, {140, 80}, "30s!", 56, pal::kTextGold))->text->bold =
        true;
}

void Marcador(Node* raiz) {
    Node* m = SinToques(ui::Empty(raiz, "marcador", {0, -765}, {1000, 80}));
    // Right-aligned, so a growing score extends away from the bar; the target on the other side is
    // left-aligned next to its trophy for the same reason.
    ConContorno(Texto(m, "scoreText", {-400, 0}, {190, 76}, "0", 60, pal::kTextLight, lm::HAlign::Right))
        ->text->bold = true;
    Node* fondo = SinToques(ui::Box(m, "fondoBarra", {20, 0}, {600, 50}, pal::kPanelDark, 25));
    fondo->image->outlineWidth = 4;
    fondo->image->outlineColor = pal::kPanelDarkEdge;
    // The fill is a sibling of its background, not a child, so both need the same centre. At 592
    // by 42 inside 600 by 50 it leaves a margin of 4 on each side, the width of the outline.
    Node* fill = SinToques(
        ui::Gradient(m, "fillScore", {20, 0}, {592, 42}, pal::kBingoGoldTop, pal::kBingoGoldBottom, 21));
    // Progress is shown by changing fillAmount from 0 to 1 and not by resizing the node, so the
    // gradient and its position stay put.
    fill->image->fillMethod = lm::FillMethod::Horizontal;
    fill->image->fillAmount = 0;
    ui::IconLabel(m, "meta", {360, 0}, 54, lm::Icon::Trophy, pal::kGold);
    ConContorno(Texto(m, "minScoreText", {445, 0}, {130, 70}, "250", 52, pal::kTextGold, lm::HAlign::Left))
        ->text->bold = true;
}

// The host: a round songbird drawn by code.
void Pajaro(Node* raiz) {
    Node* p = SinToques(ui::Empty(raiz, "bird", {405, -590}, {200, 200}));
    const Color pluma = Color::Hex(0x3EC1F3), pecho = Color::Hex(0xFFF1C9), pico = Color::Hex(0xF5A623);
    // Drawn before the body, which then hides the lower part of this turned square and leaves only
    // a pointed crest above the head.
    Node* cresta = SinToques(ui::Box(p, "cresta", {10, -92}, {46, 46}, Color::Hex(0xE5484D), 10));
    cresta->rotation = 45;
    Node* cuerpo = SinToques(ui::Circle(p, "cuerpo", {}, 190, pluma));
    cuerpo->image->outlineWidth = 6;
    cuerpo->image->outlineColor = Color::Hex(0x1C6E9C);
    SinToques(ui::Circle(p, "pecho", {8, 36}, 110, pecho));
    Node* ala = SinToques(ui::Circle(p, "ala", {62, 20}, 70, Color::Hex(0x1C8FCB)));
    // Uneven scaling turns the 70 wide disc into an upright oval of about 49 by 77.
    ala->scale = {0.7f, 1.1f};
    for (float x : {-34.0f, 22.0f}) {
        SinToques(ui::Circle(p, x < 0 ? "ojoI" : "ojoD", {x, -30}, 44, Color::Hex(0xFFFFFF)));
        // The pupils sit 4 left of each eye's centre, so the bird looks towards its speech bubble.
        SinToques(ui::Circle(p, x < 0 ? "pupilaI" : "pupilaD", {x - 4, -28}, 20, Color::Hex(0x1B1030)));
    }
    // A 44 unit square turned by 45 degrees measures about 62 from corner to corner, so its left
    // tip reaches x = -97, just past the body's edge at -95.
    Node* p1 = SinToques(ui::Box(p, "pico", {-66, 4}, {44, 44}, pico, 6));
    p1->rotation = 45;
}

void Bocadillo(Node* raiz) {
    Node* b = SinToques(ui::Box(raiz, "bocadillo", {-55, -595}, {590, 200}, pal::kPanel, 36));
    b->image->outlineWidth = 5;
    b->image->outlineColor = pal::kPanelEdge;
    b->image->shadowSize = 12;
    // A turned square centred near the bubble's right edge at x = 240. Being drawn after the
    // bubble in the same colour, it hides the outline where the two join and leaves a point facing
    // the bird.
    Node* cola = SinToques(ui::Box(raiz, "colaBocadillo", {245, -585}, {46, 46}, pal::kPanel, 6));
    cola->rotation = 45;
    Node* birdText = Texto(b, "birdText", {0, -48}, {540, 70}, T("puntuacionMinima"), 44, pal::kTextDark);
    birdText->text->bold = true;
    Node* ronda = SinToques(ui::Empty(b, "birdRoundText", {0, 38}, {540, 96}));
    ui::IconLabel(ronda, "icono", {-90, 0}, 64, lm::Icon::Trophy, pal::kBingoGoldBottom);
    Texto(ronda, "birdScoreText", {40, 0}, {220, 90}, "250", 76, pal::kBingoGoldRim)->text->bold = true;
    // Occupies the same place as "birdRoundText", so only one of the two should be active at a
    // time; the target score is the one shown at the start.
    Node* tras = Oculto(SinToques(ui::Empty(b, "birdAfterText", {0, 38}, {540, 96})));
    ui::IconLabel(tras, "icono", {-130, 0}, 64, lm::Icon::Star, pal::kBingoGoldBottom);
    Texto(tras, "puntos", {40, 0}, {300, 90}, "0", 76, pal::kButtonPrimaryDark)->text->bold = true;
}

// The player among the others still in: their picture, and a crowd that thins round by round.
void Publico(Node* raiz) {
    Node* foto = SinToques(ui::Circle(raiz, "marcoFoto", {-430, -595}, 176, pal::kBingoGoldBottom));
    foto->image->shadowSize = 10;
    // The picture is 156 across in a frame of 176, which leaves a gold ring 10 wide. The icon
    // inside stands in until there is a photo.
    Node* user = SinToques(ui::Circle(foto, "userImage", {}, 156, pal::kPanelDarkEdge));
    ui::IconLabel(user, "sinFoto", {}, 96, lm::Icon::Friends, pal::kTextLight);
    Node* crowd = SinToques(ui::Empty(raiz, "crowd", {0, -465}, {1080, 60}));
    // Heads in each version of the crowd. Every version needs a count above zero here, because the
    // count divides the row's width below.
    static constexpr int kCabezas[kCrowdSprites] = {17, 11, 6};
    static constexpr Color kColores[] = {Color::Hex(0xFFB4A2), Color::Hex(0xB5EAD7), Color::Hex(0xC7CEEA),
                                         Color::Hex(0xFFDAC1), Color::Hex(0xE2F0CB)};
    for (int s = 0; s < kCrowdSprites; ++s) {
        Node* fila = SinToques(ui::Empty(crowd, "crowd" + std::to_string(s), {}, {1080, 60}));
        const int n = kCabezas[s];
        const float paso = 1000.0f / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            // Half a step of offset centres the row: with 6 heads the step is about 167 and they
            // run from x = -417 to 417. Odd heads are raised by 6 and even ones lowered, so the
            // row looks less regular.
            const float x = -500 + paso * (static_cast<float>(i) + 0.5f);
            Node* c = SinToques(ui::Circle(fila, "cabeza" + std::to_string(i), {x, (i % 2) ? -6.0f : 6.0f},
                                           48, kColores[i % 5]));
            c->image->outlineWidth = 3;
            c->image->outlineColor = pal::kPanelDark;
        }
        // All the versions lie on top of each other and only the fullest starts active; thinning
        // the crowd means switching rows, not removing heads.
        fila->SetActive(s == 0);
    }
}

void Pista(Node* raiz) {
    Node* pista = SinToques(ui::Box(raiz, "pista", {0, kPistaY}, {1080, 196}, Color::Hex(0x1B0F3A, 0.55f)));
    for (float y : {-98.0f, 98.0f})
        SinToques(
            ui::Box(pista, y < 0 ? "bordeArriba" : "bordeAbajo", {0, y}, {1080, 6}, pal::kBingoGoldBottom));
    // These two have no picture: they mark the ends of the balls' path. They hang from the root at
    // the track's height, so moving the track through kPistaY moves them along with it.
    ui::Empty(raiz, "startingPos", {kPistaInicio, kPistaY}, {10, 10});
    ui::Empty(raiz, "finalPos", {kPistaFin, kPistaY}, {10, 10});
    // Above the track, below the card and every panel; in the frame of startingPos and finalPos.
    SinToques(ui::Empty(raiz, "ballContainer", {0, 0}, {1080, 1920}));
}

void Carton(Node* raiz) {
    using namespace minijuego;
    const Vec2 celda{220, 176};
    // Four columns of 220 and three rows of 176 plus a border of 20 on each side give a card of
    // 920 by 568.
    const Vec2 tam{celda.x * kColumnasCarton + 40, celda.y * kFilasCarton + 40};
    Node* carton = ui::Box(raiz, "carton", {0, 85}, tam, pal::kPanel, 34);
    // The card's own background ignores taps, which leaves them to the boxes inside it.
    carton->image->raycastTarget = false;
    carton->image->outlineWidth = 6;
    carton->image->outlineColor = pal::kBingoLilacBottom;
    carton->image->shadowSize = 16;
    for (int i = 0; i < kCasillas; ++i) {
        // Boxes are numbered row by row from the top left. Box 7 is column 3 of row 1, so it lands
        // at x = (3 - 1.5) * 220 = 330 and y = 0.
        const int col = i % kColumnasCarton, fila = i / kColumnasCarton;
        const Vec2 pos{(static_cast<float>(col) - (kColumnasCarton - 1) / 2.0f) * celda.x,
                       (static_cast<float>(fila) - (kFilasCarton - 1) / 2.0f) * celda.y};
        match_layout::ConstruyeCasilla(carton, "caja" + std::to_string(i), pos, celda,
                                       pal::kBingoLilacBottom);
    }
}

void Boosters(Node* raiz) {
    // The charging bar and the two booster buttons share the height y = 505. The buttons hang from
    // the root and not from this node, so the bar can be hidden while they take its place.
    Node* barra = SinToques(ui::Empty(raiz, "boosterBar", {0, 505}, {900, 120}));
    Node* icono = SinToques(ui::Circle(barra, "boosterIcon", {-390, 0}, 110, pal::kButtonSecondary));
    icono->image->outlineWidth = 5;
    icono->image->outlineColor = pal::kTextLight;
    ui::IconLabel(icono, "icono", {}, 64, lm::Icon::Booster, pal::kTextLight);
    Node* fondo = SinToques(ui::Box(barra, "fondo", {60, 0}, {740, 56}, pal::kPanelDark, 28));
    fondo->image->outlineWidth = 4;
    fondo->image->outlineColor = pal::kPanelDarkEdge;
    Node* exp = SinToques(
        ui::Gradient(barra, "expBar", {60, 0}, {730, 46}, pal::kBingoLilacTop, pal::kButtonSecondary, 23));
    exp->image->fillMethod = lm::FillMethod::Horizontal;
    exp->image->fillAmount = 0;
    Texto(barra, "rotulo", {60, -56}, {700, 44}, T("miniJuegoCarga"), 32, pal::kTextLight);
    const std::pair<const char*, const char*> boosters[] = {{"booster1", "MarcaLibreBoost"},
                                                            {"booster2", "BolaDeOroBoost"}};
    for (auto [nombre, clave] : boosters) {
        // Converted to a string because comparing two char pointers would compare addresses and
        // not the letters.
        const bool primero = std::string(nombre) == "booster1";
        // Each button is 420 wide and centred 230 from the middle, which leaves a gap of 40
        // between them and keeps both within the bar's 900.
        Node* b = Oculto(Boton(raiz, nombre, {primero ? -230.0f : 230.0f, 505}, {420, 130},
                               primero ? pal::kButtonSecondary : pal::kBingoGoldBottom, T(clave),
                               primero ? lm::Icon::Star : lm::Icon::Booster));
        // Larger than the usual button lettering; the automatic fit set in Boton still shrinks a
        // long translation.
        if (Node* t = b->Child("Text")) t->text->fontSize = 46;
    }
}

void BotonesBingo(Node* raiz) {
    // The claim button and its inactive twin have the same place and size. The twin is drawn later
    // and would cover this one, so they have to be switched together.
    Node* si = Oculto(ui::Gradient(raiz, "bingoButton", {0, 720}, {640, 170}, pal::kBingoGoldTop,
                                   pal::kBingoGoldBottom, 60));
    // A gradient is only a picture, so the button part is asked for here to make it respond to
    // taps.
    si->Button();
    si->image->outlineWidth = 7;
    si->image->outlineColor = pal::kBingoGoldRim;
    si->image->shadowSize = 18;
    Texto(si, "Text", {0, 0}, {580, 130}, T("bingo"), 96, pal::kBingoLabel)->text->bold = true;
    Node* no = SinToques(ui::Gradient(raiz, "noBingoButton", {0, 720}, {640, 170}, pal::kBingoLilacTop,
                                      pal::kBingoLilacBottom, 60));
    no->opacity = 0.75f;
    no->image->outlineWidth = 7;
    no->image->outlineColor = pal::kButtonSecondaryDark;
    Texto(no, "Text", {0, 0}, {580, 120}, T("noBingo"), 70, pal::kTextLight)->text->bold = true;
}

// The free daub's panel sits over the track and lets taps through to the card.
void PanelMarcaLibre(Node* raiz) {
    // Spans y from -595 to -265 while the card starts at -199, so each box stays in view while the
    // player chooses one.
    Node* p = Oculto(SinToques(ui::Gradient(raiz, "marcaLibre", {0, -430}, {1040, 330}, pal::kBingoLilacTop,
                                            pal::kButtonSecondaryDark, 40)));
    p->image->outlineWidth = 6;
    p->image->outlineColor = pal::kTextLight;
    p->image->shadowSize = 20;
    ConContorno(Texto(p, "titulo", {-120, -90}, {720, 80}, T("marcaLibre"), 64, pal::kTextLight))
        ->text->bold = true;
    Node* desc = Texto(p, "descripcion", {-120, 40}, {740, 140}, T("marcaLibreDesc"), 46, pal::kTextLight);
    desc->text->wrap = true;
    Node* reloj = SinToques(ui::Circle(p, "reloj", {380, 0}, 190, pal::kPanelDark));
    reloj->image->outlineWidth = 6;
    reloj->image->outlineColor = pal::kGold;
    // The starting number matches the 10 seconds of kMarcaLibreSegundos.
    ConContorno(Texto(reloj, "marcaLibreText", {0, 4}, {150, 120}, "10", 96, pal::kTextGold))->text->bold =
        true;
}

// A final or between-rounds panel: its title, the round's points, a message and its buttons.
Node* PanelFinal(Node* raiz, const std::string& nombre, const std::string& titulo, bool continua) {
    Node* capa = progression_layout::Ventana(raiz, nombre, {900, 860}, titulo);
    // The window must come with a child called "panel", since it is used without a check; the
    // title is optional.
    Node* panel = capa->Child("panel");
    if (Node* t = panel->Child("titulo")) t->text->autoFit = true;
    Texto(panel, "rotuloPuntos", {0, -220}, {760, 60}, T("puntos"), 44, pal::kTextMuted);
    Node* puntos = Texto(panel, "puntos", {0, -130}, {760, 120}, "0", 110, pal::kBingoGoldBottom);
    puntos->text->bold = true;
    puntos->text->outlineWidth = 5;
    puntos->text->outlineColor = pal::kBingoGoldRim;
    // Left empty here and wrapped over the 780 wide box, so a message of more than one line can be
    // written into it later.
    Node* mensaje = Texto(panel, "mensaje", {0, 0}, {780, 110}, "", 46, pal::kTextDark);
    mensaje->text->wrap = true;
    // Both buttons would take the same spot, so a panel gets just one of them. Code that looks for
    // "continuar" finds it only in a panel built with continua set.
    if (continua)
        Boton(panel, "continuar", {0, 170}, {640, 140}, pal::kButtonPrimary, T("continuar"), lm::Icon::Play);
    else
        Boton(panel, "jugarOtraVez", {0, 170}, {640, 140}, pal::kButtonPrimary, T("jugarOtraVez"),
              lm::Icon::Replay);
    Boton(panel, "volverIsla", {0, 330}, {640, 120}, pal::kButtonSecondary, T("volverIsla"),
          lm::Icon::Island);
    return capa;
}

}  // namespace

lm::Node* ConstruyeBola(lm::Node* ballContainer, int id) {
    // The id becomes part of the name, so balls on the track at the same time stay distinguishable
    // as long as their ids differ.
    return match_layout::ConstruyeBola(ballContainer, "bola" + std::to_string(id), kDiametroBola);
}

void PuntosFlotantes(lm::Node* raiz, lm::Vec2 pos, int puntos, bool rapido) {
    Node* n = ConContorno(Texto(raiz, "puntosFlotantes", {}, {260, 90}, "+" + std::to_string(puntos), 72,
                                rapido ? pal::kTextGold : pal::kTextLight),
                          5);
    n->text->bold = true;
    // The position is given in world coordinates, so it can be set only once the label hangs from
    // its parent. It also has to come before the rise below, which starts from the local y that
    // results.
    n->SetWorldPosition(pos);
    // The fade lasts as long as the rise, so the label is already invisible when it is destroyed.
    lm::Tweens::Fade(n, 0, 0.8f);
    // A tween of the label itself, so the label going with its screen takes the callback with it.
    lm::Tweens::MoveY(n, n->position.y - 120, 0.8f).OnComplete([n] { n->Destroy(); });
}

void Construye(lm::Scene& escena) {
    Node* raiz = escena.Root();
    SinToques(ui::Gradient(raiz, "Fondo", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom));
    Cabecera(raiz);
    Marcador(raiz);
    Publico(raiz);
    Bocadillo(raiz);
    Pajaro(raiz);
    Pista(raiz);
    // Comes after the track, so the card is drawn over any part of a ball that would overlap it.
    Carton(raiz);
    Boosters(raiz);
    BotonesBingo(raiz);
    PanelMarcaLibre(raiz);
    // The golden ball's choice covers the host and the track, not the card.
    BolaDeOroManager::Construye(raiz)->position = {0, 190};
    // The result panels are built last so that they cover the rest of the screen, including the
    // golden ball's choice.
    PanelFinal(raiz, "scorePanel", T("rondaSuperada"), true);
    PanelFinal(raiz, "losingPanel", T("miniJuegoPerdido"), false);
    PanelFinal(raiz, "winningPanel", T("miniJuegoGanado"), false);
    // Controllers are added once the tree is complete, so the nodes they look up by name already
    // exist.
    escena.AddController<BolaDeOroManager>();
    escena.AddController<MiniGameManager>();
}

}  // namespace minigame_layout
