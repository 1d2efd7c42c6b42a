/*
 * Builds the social home as a tree of named nodes, once, without binding a click action here. The
 * controller is added before the parts because the ranking part fills two of its fields, and its
 * challenge windows are built at the end. Siblings added later are drawn over earlier ones, so the
 * order of the calls in Construye is also the drawing order. Texts come from the dictionary while
 * the nodes are made, so a change of language needs the screen built again. Cards and notices that
 * depend on the player's state start hidden, and labels for names start empty.
 */
#include "progression/HomeLayoutScreen.h"

#include <string>

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/HomeIslandLayout.h"
#include "progression/HomeLayoutManager.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"

namespace home_layout_screen {

namespace {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
namespace pl = progression_layout;

// The list's largest extent, with no card above it; the screen shortens it as cards show.
constexpr Vec2 kLista{980, 1140};
// Positions are centres and y grows downwards, so the full list spans -370 to 770, just above the
// bottom bar, whose top edge is at 780. At that size it lies under the cards, hence the
// shortening.
constexpr float kListaY = 200;

std::string T(const char* clave) {
    return I18NDictionary::GetText(clave);
}

// A button of a row or a menu: its node name, its text's key, its colour and icon.
struct Entrada {
    const char* nombre;
    // Kept as a key so that the tables can be constexpr; T turns it into text when the button is
    // made, in the language of that moment.
    const char* clave;
    Color color;
    lm::Icon icono;
};

Node* Tarjeta(Node* raiz, const std::string& nombre, Vec2 pos, Vec2 tam, Color arriba, Color abajo) {
    Node* t = ui::Gradient(raiz, nombre, pos, tam, arriba, abajo, 36);
    t->image->outlineWidth = 5;
    t->image->outlineColor = Color::Hex(0xFFFFFF, 0.6f);
    t->image->shadowSize = 14;
    return pl::SinToques(t);
}

// Auto-fit is switched on for the label, so a long translation or player name is fitted to tam,
// and letra is not a fixed size.
Node* Texto(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, const std::string& texto, float letra,
            Color color, lm::HAlign alinea = lm::HAlign::Left, lm::FontFace cara = lm::FontFace::Display) {
    Node* n = pl::SinToques(ui::Label(padre, nombre, pos, tam, texto, letra, color, alinea, cara));
    n->text->autoFit = true;
    return n;
}

Node* Accion(Node* padre, const std::string& nombre, Vec2 pos, Vec2 tam, Color color, const char* clave,
             lm::Icon icono) {
    Node* b = ui::Button(padre, nombre, pos, tam, color, T(clave), nullptr, 38);
    // ui::Button hands back the button, and its label is a child named "Text", so fitting a long
    // caption means finding that child first.
    if (Node* t = b->Child("Text")) t->text->autoFit = true;
    ui::AddIcon(b, icono);
    return b;
}

// The gold frame is 12 units wider than the picture, which leaves a rim of 6 around it: a picture
// of 170 sits in a frame of 182. The node returned is the inner picture, while the position
// belongs to the frame, named with "Marco" at the end.
Node* Foto(Node* padre, const std::string& nombre, Vec2 pos, float d) {
    Node* marco = pl::SinToques(ui::Circle(padre, nombre + "Marco", pos, d + 12, pal::kGold));
    Node* foto = pl::SinToques(ui::Circle(marco, nombre, {}, d, Color::Hex(0xB79CF0)));
    // Keeps a picture that is not square from being stretched to the circle's box.
    foto->image->preserveAspect = true;
    // A drawn face until the picture arrives.
    pl::SinToques(ui::IconLabel(foto, "icono", {}, d * 0.5f, lm::Icon::Friends, pal::kTextLight));
    return foto;
}

void Cabecera(Node* raiz) {
    home_island_layout::BarraSuperior(raiz);
    Node* daily = pl::Redondo(raiz, "dailyButton", {-430, -730}, pal::kBingoGoldBottom, lm::Icon::Gift,
                              T("premioDiario"), 120);
    Node* badge = pl::SinToques(ui::Circle(daily, "notifDaily", {45, -45}, 50, pal::kButtonDanger));
    pl::SinToques(ui::Label(badge, "Text", {}, {46, 46}, "1", 30, pal::kTextLight));
    // Hidden apart from its button, so showing dailyButton alone does not bring the badge up; both
    // must be activated.
    badge->SetActive(false);
    daily->SetActive(false);
    pl::Titulo(raiz, "titulo", {0, -730}, {600, 90}, T("inicio"), 64);
    Node* menu = ui::Box(raiz, "menuButton", {430, -730}, {110, 110}, pal::kPanelDark, 30);
    // The returned reference is not needed; the call itself turns the plain box into a button.
    menu->Button();
    ui::AddIcon(menu, lm::Icon::Menu);
}

// The pieces share the 980 units without touching: the framed photo ends at x -279, the texts run
// from -250 to 250 and the button starts at 285. Widening the texts means moving one of the
// others.
void DailyGame(Node* raiz) {
    Node* card = Tarjeta(raiz, "dailyGame", {0, -530}, {980, 230}, pal::kBingoGoldTop, pal::kBingoGoldBottom);
    Foto(card, "imagenRivalPartidaDelDia", {-370, 0}, 170);
    Texto(card, "titulo", {0, -55}, {500, 70}, T("partidaDiaria"), 48, pal::kBingoLabel);
    Node* texto = Texto(card, "texto", {0, 25}, {500, 90}, T("partidaDiariaTexto"), 32, pal::kBingoLabel,
                        lm::HAlign::Left, lm::FontFace::Text);
    texto->text->wrap = true;
    Accion(card, "jugar", {380, 55}, {190, 90}, pal::kButtonPrimary, "jugar", lm::Icon::Play);
    card->SetActive(false);
}

// Two cards of 480 centred at -250 and 250 leave a gap of 20 between them and stay inside the
// list's width.
void Retos(Node* raiz) {
    Node* turno =
        Tarjeta(raiz, "yourTurn", {-250, -300}, {480, 190}, pal::kButtonSecondary, pal::kButtonSecondaryDark);
    ui::IconLabel(turno, "icono", {-190, -45}, 56, lm::Icon::Challenge, pal::kTextLight);
    Texto(turno, "titulo", {30, -50}, {380, 56}, T("tuTurno"), 38, pal::kTextLight);
    Texto(turno, "yourTurnName", {0, 5}, {440, 50}, "", 34, pal::kTextGold, lm::HAlign::Centre,
          lm::FontFace::Text);
    // Named separately from the card because TarjetasReto can ask for the your-turn card without
    // its play part.
    Accion(turno, "yourMatch", {0, 62}, {300, 70}, pal::kButtonPrimary, "jugar", lm::Icon::Play);
    turno->SetActive(false);

    Node* resultados =
        Tarjeta(raiz, "yourResults", {250, -300}, {480, 190}, pal::kColumnB, Color::Hex(0x1F5FBF));
    ui::IconLabel(resultados, "icono", {-190, -45}, 56, lm::Icon::Trophy, pal::kGold);
    Texto(resultados, "titulo", {30, -50}, {380, 56}, T("resultadosListos"), 38, pal::kTextLight);
    Texto(resultados, "yourResultsName", {0, 5}, {440, 50}, "", 34, pal::kTextGold, lm::HAlign::Centre,
          lm::FontFace::Text);
    Accion(resultados, "ver", {0, 62}, {300, 70}, pal::kBingoGoldBottom, "verResultados", lm::Icon::Star);
    resultados->SetActive(false);
}

// Unlike the daily-game and challenge cards, this one is not hidden when built.
void BuscarRival(Node* raiz) {
    Node* card = Tarjeta(raiz, "buscarRivalCard", {0, -90}, {980, 170}, pal::kPanelDark, pal::kSkyTop);
    Foto(card, "imagenRival", {-390, 0}, 120);
    Texto(card, "titulo", {-60, 0}, {440, 70}, T("buscarRival"), 44, pal::kTextLight);
    Accion(card, "buscar", {320, 0}, {260, 96}, pal::kButtonSecondary, "retar", lm::Icon::Challenge);
}

void Ranking(Node* raiz, HomeLayoutManager& m) {
    pl::Titulo(raiz, "rankingTitulo", {0, 60}, {900, 70}, T("semanal"), 50);
    // The backdrop stands out 10 units on each side of the list and is made before it, so that it
    // stays behind the rows.
    pl::SinToques(ui::Box(raiz, "fondoLista", {0, kListaY}, {kLista.x + 20, kLista.y + 20},
                          Color::Hex(0x1A0F36, 0.55f), 36));
    m.amigoParent.Construye(raiz, "amigoParent", {0, kListaY}, kLista);
    m.listaVacia = pl::SinToques(ui::Label(raiz, "listaVacia", {0, kListaY}, {800, 200}, T("rankingVacio"),
                                           44, pal::kTextLight, lm::HAlign::Centre, lm::FontFace::Text));
    m.listaVacia->text->wrap = true;
    m.listaVacia->SetActive(false);
}

void BarraInferior(Node* raiz) {
    Node* barra = ui::Gradient(raiz, "barraInferior", {0, 870}, {1080, 180}, Color::Hex(0x3B2474, 0.8f),
                               Color::Hex(0x2A1858, 0.95f));
    static constexpr Entrada kEntradas[] = {
        {"islaButton", "isla1", Color::Hex(0x5CC46A), lm::Icon::Island},
        {"rankingButton", "ranking", pal::kButtonSecondary, lm::Icon::Ranking},
        {"socialButton", "amigos", Color::Hex(0xEB3B5A), lm::Icon::Friends},
        {"tiendaButton", "tienda", pal::kButtonPrimary, lm::Icon::Shop}};
    // Gives centres at x -360, -120, 120 and 360. The limit of 4 must follow the table's length.
    for (int i = 0; i < 4; ++i)
        pl::Redondo(barra, kEntradas[i].nombre, {-360.f + i * 240, -20}, kEntradas[i].color,
                    kEntradas[i].icono, T(kEntradas[i].clave), 120);
}

void Menu(Node* raiz) {
    // The layer is what Ventana returns, but the contents belong to its "panel" child, so their
    // positions count from the panel's centre.
    Node* panel = pl::Ventana(raiz, "menu", {820, 860}, T("menu"))->Child("panel");
    pl::BotonCerrar(panel, {820, 860});
    pl::SinToques(ui::Label(panel, "idUsuario", {0, -260}, {700, 50}, "", 34, pal::kTextMuted,
                            lm::HAlign::Centre, lm::FontFace::Text));
    static constexpr Entrada kEntradas[] = {
        {"ajustesButton", "ajustes", pal::kButtonSecondary, lm::Icon::Settings},
        {"privacidadButton", "privacidad", pal::kPanelDark, lm::Icon::Privacy},
        {"terminosButton", "terminos", pal::kPanelDark, lm::Icon::Terms},
        {"licenciasButton", "licencias", pal::kPanelDark, lm::Icon::Info}};
    // Puts the buttons at y -150, -20, 110 and 240, with 26 units between them. The last ends at
    // 292, inside the panel's lower edge at 430.
    for (int i = 0; i < 4; ++i)
        ui::AddIcon(ui::Button(panel, kEntradas[i].nombre, {0, -150.f + i * 130}, {600, 104},
                               kEntradas[i].color, T(kEntradas[i].clave), nullptr),
                    kEntradas[i].icono);
}

}  // namespace

void Construye(lm::Scene& escena) {
    Node* raiz = escena.Root();
    // With centred positions this gives x from -540 to 540 and y from -960 to 960, which the
    // coordinates of the parts assume.
    raiz->size = {1080, 1920};
    pl::SinToques(ui::Gradient(raiz, "BG", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom));
    auto* m = escena.AddController<HomeLayoutManager>();
    Cabecera(raiz);
    DailyGame(raiz);
    Retos(raiz);
    BuscarRival(raiz);
    Ranking(raiz, *m);
    BarraInferior(raiz);
    Menu(raiz);
    home_island_layout::Ajustes(raiz);
    // The challenge windows open over everything else.
    m->acciones.Construye(escena, raiz);
}

}  // namespace home_layout_screen
