/*
 * Builds the ranking scene: two panels of the same layout, one per period, under a shared currency
 * bar, period buttons, prize window and challenge windows. Panel creates a RankingManager and
 * stores in it the nodes it will drive, while button handlers keep plain pointers to the
 * controllers. The panels come first because the global controller takes both managers. Only after
 * that can the managers receive the shared challenge actions and the sign-in buttons their
 * handler.
 */
#include "ranking/RankingLayout.h"

#include <string>

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "ranking/PremiosRankingManager.h"
#include "ranking/RankingManager.h"
#include "ranking/RankingManagerGlobal.h"
#include "services/I18NDictionary.h"

namespace ranking_layout {

namespace {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
namespace pl = progression_layout;

// The list is centred on kListaY, so it spans y -450 to 410. That fits between the tabs, which end
// at -492, and the player's own row centred at 500; changing either constant means checking both
// neighbours.
constexpr Vec2 kLista{980, 860};
constexpr float kListaY = -20;

std::string T(const char* clave) {
    return I18NDictionary::GetText(clave);
}

// The click handler is left null here; Panel sets it once the button is back. Tabs are 310 wide
// and placed 330 apart, which leaves gaps of 20.
Node* Pestana(Node* panel, const std::string& nombre, float x, const char* texto, lm::Icon icono) {
    Node* b = ui::Button(panel, nombre, {x, -540}, {310, 96}, pal::kPanelDarkEdge, T(texto), nullptr, 40);
    if (Node* t = b->Child("Text")) t->text->autoFit = true;
    ui::AddIcon(b, icono);
    return b;
}

// One button of the panel's bottom row. Callers place them 340 apart, so at 310 wide there are 30
// units between neighbours.
Node* Accion(Node* panel, const std::string& nombre, float x, Color color, const char* texto,
             lm::Icon icono) {
    Node* b = ui::Button(panel, nombre, {x, 660}, {310, 110}, color, T(texto), nullptr, 40);
    if (Node* t = b->Child("Text")) t->text->autoFit = true;
    ui::AddIcon(b, icono);
    return b;
}

// Builds the friend-code message box. Its three labels lie on the same spot, so it is readable
// only with one of them active; here just the box itself is hidden, not the labels.
void VentanaCodigo(Node* panel, RankingManager& m) {
    m.ventanaCodigoAmigo =
        ui::Box(panel, "ventanaCodigoAmigo", {0, 0}, {820, 200}, Color::Hex(0x1A0F36, 0.95f), 40);
    m.ventanaCodigoAmigo->image->outlineWidth = 5;
    m.ventanaCodigoAmigo->image->outlineColor = pal::kGold;
    auto texto = [&](const char* nombre, const char* clave) {
        Node* t = pl::SinToques(ui::Label(m.ventanaCodigoAmigo, nombre, {}, {760, 160}, T(clave), 44,
                                          pal::kTextLight, lm::HAlign::Centre, lm::FontFace::Text));
        t->text->autoFit = true;
        return t;
    };
    m.textoCorrecto = texto("textoCorrecto", "codigoCorrecto");
    m.textoFallo = texto("textoFallo", "codigoIncorrecto");
    m.textoYaAgregado = texto("textoYaAgregado", "yaSonAmigos");
    m.ventanaCodigoAmigo->SetActive(false);
}

// Builds one period's panel. The value of tipo is 0 for weekly, and anything else gets the monthly
// title; the same number is handed to the RankingManager, so the title and the manager's period
// have to agree.
RankingManager* Panel(lm::Scene& escena, Node* contenido, const std::string& nombre, int tipo) {
    Node* panel = ui::Empty(contenido, nombre, {}, {1080, 1920});
    auto* m = escena.AddController<RankingManager>(tipo, panel);
    pl::Titulo(panel, "tituloRanking", {0, -740}, {900, 90}, T(tipo == 0 ? "semanal" : "mensual"), 64);

    m->marcoDeTiempo = ui::Box(panel, "marcoDeTiempo", {0, -645}, {700, 70}, Color::Hex(0x1A0F36, 0.7f), 35);
    ui::IconLabel(m->marcoDeTiempo, "reloj", {-300, 0}, 44, lm::Icon::Timer, pal::kGold);
    // The caption spans x -270 to -70 and the time starts exactly at -70, so neither can be
    // widened without overlapping the other. Both fit their text to the box instead.
    pl::SinToques(ui::Label(m->marcoDeTiempo, "terminaEn", {-170, 0}, {200, 56}, T("terminaEn"), 34,
                            pal::kTextMuted, lm::HAlign::Centre, lm::FontFace::Text))
        ->text->autoFit = true;
    m->time_ =
        pl::SinToques(ui::Label(m->marcoDeTiempo, "time_", {110, 0}, {360, 56}, "", 38, pal::kTextLight));
    m->time_->text->autoFit = true;

    m->friendsButton = Pestana(panel, "friendsButton", -330, "amigosTab", lm::Icon::Friends);
    m->countryButton = Pestana(panel, "countryButton", 0, "pais", lm::Icon::Island);
    m->worldButton = Pestana(panel, "worldButton", 330, "mundo", lm::Icon::Ranking);
    m->friendsButton->Button().onClick = [m] { m->ShowFriends(); };
    m->countryButton->Button().onClick = [m] { m->ShowCountry(); };
    m->worldButton->Button().onClick = [m] { m->ShowWorld(); };

    // Sized 20 larger than the list in each direction, which shows as a border of 10 on every
    // side.
    pl::SinToques(ui::Box(panel, "fondoLista", {0, kListaY}, {kLista.x + 20, kLista.y + 20},
                          Color::Hex(0x1A0F36, 0.55f), 36));
    // The three lists fill the same rectangle, and none is hidden here. They are built in place as
    // members of the manager because their tap handlers keep the list's own address.
    m->contentWorld.Construye(panel, "scrollWorld", {0, kListaY}, kLista);
    m->contentCountry.Construye(panel, "scrollCountry", {0, kListaY}, kLista);
    m->contentFriend.Construye(panel, "scrollFriends", {0, kListaY}, kLista);
    // An empty holder the size of the list, so that the small sign-in button inside it can be
    // shown or hidden together with the friends' list.
    m->hayAmigos = pl::SinToques(ui::Empty(panel, "hayAmigos", {0, kListaY}, kLista));
    m->noHayAmigos = pl::SinToques(ui::Label(panel, "noHayAmigos", {0, kListaY}, {800, 200}, T("sinAmigos"),
                                             44, pal::kTextLight, lm::HAlign::Centre, lm::FontFace::Text));
    m->noHayAmigos->text->wrap = true;
    // The social network's sign-in, where the friends' list is empty and, smaller, over a list of friends.
    m->facebookButton = ui::Button(m->noHayAmigos, "facebookButton", {0, 190}, {560, 110},
                                   Color::Hex(0x3B5998), T("conectarFacebook"), nullptr, 38);
    if (Node* t = m->facebookButton->Child("Text")) t->text->autoFit = true;
    ui::AddIcon(m->facebookButton, lm::Icon::Facebook);
    // Centred 70 units in from the list's right and bottom edges, at (420, 360) from its centre.
    m->facebookButton2 = ui::Circle(m->hayAmigos, "facebookButton2", {kLista.x / 2 - 70, kLista.y / 2 - 70},
                                    100, Color::Hex(0x3B5998));
    // Makes the circle a button now; its action is set in Construye, once the global controller
    // exists.
    m->facebookButton2->Button();
    ui::AddIcon(m->facebookButton2, lm::Icon::Facebook);
    m->listaVacia = pl::SinToques(ui::Label(panel, "listaVacia", {0, kListaY}, {800, 200}, T("rankingVacio"),
                                            44, pal::kTextLight, lm::HAlign::Centre, lm::FontFace::Text));
    m->listaVacia->text->wrap = true;

    // The world and country rows and the floating copy share one position below the list, so the
    // copy starts exactly over the row it stands for.
    m->usuarioMundo = UsuarioRanking::Construye(panel, "usuarioMundo", {0, 500});
    m->usuarioPais = UsuarioRanking::Construye(panel, "usuarioPais", {0, 500});
    // The floating copy of the player's row plays over the list once, on opening.
    m->objetoUsuario = UsuarioRanking::Construye(panel, "objetoUsuario", {0, 500});

    Accion(panel, "salir", -340, pal::kButtonSecondary, "volverIsla", lm::Icon::Island)->Button().onClick =
        [m] { m->Salir(); };
    Accion(panel, "buscarRival", 0, pal::kButtonSecondary, "buscarRival", lm::Icon::Challenge)
        ->Button()
        .onClick = [m] { m->BuscarRival(); };
    m->jugarOtraVez = Accion(panel, "jugarOtraVez", 340, pal::kButtonPrimary, "jugar", lm::Icon::Replay);
    m->jugarOtraVez->Button().onClick = [m] { m->JugarOtraPartida(); };
    // Play again and the shop button share the slot at x 340. Play again starts hidden, which
    // leaves the shop reachable.
    m->jugarOtraVez->SetActive(false);
    Node* tienda = Accion(panel, "tienda", 340, pal::kButtonPrimary, "tienda", lm::Icon::Shop);
    tienda->Button().onClick = [m] { m->IrATienda(); };
    // The shop button was created later, so play again is moved to the end of the siblings to lie
    // over it when it is activated.
    m->jugarOtraVez->SetAsLastSibling();
    VentanaCodigo(panel, *m);
    return m;
}

}  // namespace

// Builds the whole scene under its root. The order of the steps matters both for the pointers
// passed along and for what ends up in front.
void Construye(lm::Scene& escena) {
    Node* raiz = escena.Root();
    raiz->size = {1080, 1920};
    pl::SinToques(ui::Gradient(raiz, "BG", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom));
    Node* contenido = ui::Empty(raiz, "contenido", {}, {1080, 1920});
    RankingManager* semanal = Panel(escena, contenido, "panelSemanal", 0);
    RankingManager* mensual = Panel(escena, contenido, "panelMensual", 1);
    Node* barra = pl::BarraMonedas(raiz);
    // Both managers point at the same labels of the one bar, so an update from either shows
    // whichever period is open.
    for (RankingManager* m : {semanal, mensual}) {
        // The path names the pill and then the label inside it, and has to match the names
        // BarraMonedas gives its nodes.
        m->coinsUser = barra->Find("coinsUsuarioPill/coinsUsuario");
        m->gemas = barra->Find("gemasUsuarioPill/gemasUsuario");
        m->usosBooster = barra->Find("usosBoosterPill/usosBooster");
        m->copasUser = barra->Find("copasUsuarioPill/copasUsuario");
    }
    // Takes both managers and the node that holds their panels, so all three must exist by now.
    auto* global = escena.AddController<RankingManagerGlobal>(semanal, mensual, contenido);
    global->semanalButton =
        ui::Button(raiz, "semanalButton", {-250, 820}, {460, 100}, pal::kGold, T("semanal"), nullptr, 40);
    global->mensualButton = ui::Button(raiz, "mensualButton", {250, 820}, {460, 100}, pal::kPanelDarkEdge,
                                       T("mensual"), nullptr, 40);
    for (Node* b : {global->semanalButton, global->mensualButton})
        if (Node* t = b->Child("Text")) t->text->autoFit = true;
    global->semanalButton->Button().onClick = [global] { global->MuestraSemanal(); };
    global->mensualButton->Button().onClick = [global] { global->MuestraMensual(); };
    // The prize tables of both periods, three prizes a place, behind a button beside the time left.
    PremiosRankingManager* premios = PremiosRankingManager::Construye(escena, raiz, 3);
    // At x 440 and 96 wide the button starts at 392, clear of the time frame, which ends at 350 on
    // the same line.
    pl::Redondo(raiz, "premiosButton", {440, -645}, pal::kBingoGoldBottom, lm::Icon::Gift, "", 96)
        ->Button()
        .onClick = [premios] { premios->Abrir(); };
    // The challenge windows open over everything else.
    global->acciones.Construye(escena, raiz);
    for (RankingManager* m : {semanal, mensual}) {
        // Both managers share the one set of challenge windows. The pointer leads into the global
        // controller, so it is good only as long as that controller exists.
        m->acciones = &global->acciones;
        // Each panel has a large and a small sign-in button, and all four lead to the same login.
        for (Node* b : {m->facebookButton, m->facebookButton2})
            b->Button().onClick = [global] { global->FacebookLogin(); };
    }
}

}  // namespace ranking_layout
