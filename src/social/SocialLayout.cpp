/*
 * Builds the social screen's nodes and then attaches the controllers that drive them. Construye
 * lays down the background, the header, the tabs and three views in the same place, of which only
 * the friends' view starts active. Buttons are made without handlers: SocialManager finds them by
 * their path and binds them, so node names and nesting here must match the paths it uses. Last
 * come the screen's controller and its six windows, whose pointers are handed to it.
 */
#include "social/SocialLayout.h"

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "social/Amigo.h"
#include "social/PiezasSociales.h"
#include "social/SocialManager.h"
#include "social/VentanaAceptarReto.h"
#include "social/VentanaEnviarRegalos.h"
#include "social/VentanaInvitarAmigos.h"
#include "social/VentanaRegaloRecibido.h"
#include "social/VentanaResultadosRetos.h"
#include "social/VentanaRetar.h"

namespace social_layout {

namespace {

using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;
namespace pal = lm::palette;
namespace pl = progression_layout;
using social::T;

constexpr float kAltoLista = 1180;

// The backdrop is a sibling of the list, named after it with "Fondo" added, so hiding the list
// does not hide the backdrop. It is 20 taller than the list: 1200 for the usual 1180.
Node* Lista(Node* padre, const std::string& nombre, float y, float alto = kAltoLista) {
    Node* fondo =
        pl::SinToques(ui::Box(padre, nombre + "Fondo", {0, y}, {1000, alto + 20}, pal::kPanelDark, 36));
    fondo->image->outlineWidth = 4;
    fondo->image->outlineColor = pal::kPanelDarkEdge;
    return ui::ScrollList(padre, nombre, {0, y}, {Amigo::kAncho, alto}, alto);
}

Node* Pestana(Node* padre, const std::string& nombre, float x, float ancho, const char* clave,
              lm::Icon icono) {
    Node* b =
        ui::Button(padre, nombre, {x, 0}, {ancho, 100}, pal::kButtonSecondaryDark, T(clave), nullptr, 30);
    // The label is shrunk to fit because its length changes with the language.
    b->Child("Text")->text->autoFit = true;
    ui::AddIcon(b, icono);
    return b;
}

// The key serves as both the text key and the node's name, which is how SocialManager finds
// "sinAmigos" and "sinRegalos". The label starts hidden, and MuestraVacios shows it when the list
// has no visible row.
Node* Vacio(Node* padre, const char* clave, float y) {
    Node* t = pl::SinToques(ui::Label(padre, clave, {0, y}, {860, 120}, T(clave), 40, pal::kTextLight,
                                      lm::HAlign::Centre, lm::FontFace::Text));
    t->text->wrap = true;
    t->SetActive(false);
    return t;
}

void Cabecera(Node* raiz) {
    pl::BarraMonedas(raiz);
    Node* volver =
        ui::Button(raiz, "volverButton", {-440, -720}, {130, 110}, pal::kButtonSecondary, "", nullptr, 36);
    ui::AddIcon(volver, lm::Icon::Back);
    // The player's picture between the back button and the title: the initial until a picture is there.
    Node* foto = pl::SinToques(ui::Circle(raiz, "imagenUsuario", {-300, -705}, 110, pal::kButtonSecondary));
    foto->image->outlineWidth = 5;
    foto->image->outlineColor = pal::kGold;
    // A child of the picture, found as "imagenUsuario/inicial". The "?" stands until
    // RellenaCabecera writes the initial, and PintaFotoUsuario hides the label once there is a
    // picture.
    pl::SinToques(ui::Label(foto, "inicial", {}, {100, 100}, "?", 56, pal::kTextLight));
    pl::Titulo(raiz, "titulo", {0, -735}, {460, 80}, T("social"), 64)->text->autoFit = true;
    pl::SinToques(ui::Label(raiz, "nombreUsuario", {0, -675}, {460, 44}, "", 32, pal::kTextGold,
                            lm::HAlign::Centre, lm::FontFace::Text))
        ->text->autoFit = true;
    Node* tienda =
        ui::Button(raiz, "tiendaButton", {440, -720}, {130, 110}, pal::kBingoGoldBottom, "", nullptr, 36);
    ui::AddIcon(tienda, lm::Icon::Shop);
}

void VistaAmigos(Node* raiz) {
    Node* v = ui::Empty(raiz, "scrollViewFriends", {0, 180}, {1080, 1500});
    Node* invitar = ui::Button(v, "invitarButton", {-250, -620}, {480, 110}, pal::kButtonPrimary,
                               T("invitarAmigos"), nullptr, 36);
    invitar->Child("Text")->text->autoFit = true;
    ui::AddIcon(invitar, lm::Icon::Share);
    Node* fb = ui::Button(v, "facebookButton1", {250, -620}, {480, 110}, lm::Color::Hex(0x1877F2),
                          T("conectarFacebook"), nullptr, 36);
    fb->Child("Text")->text->autoFit = true;
    ui::AddIcon(fb, lm::Icon::Facebook);
    Lista(v, "contentScrollViewFriends", 90);
    Vacio(v, "sinAmigos", -200);
}

void VistaRanking(Node* raiz) {
    Node* v = ui::Empty(raiz, "scrollViewRanking", {0, 180}, {1080, 1500});
    // The ranking view holds two subviews in the same place, each with its own button row and
    // list. SocialManager keeps one of them active at a time, and the rematch one starts hidden.
    Node* retar = ui::Empty(v, "vistaRetarRanking", {}, {1080, 1500});
    Node* buscar = ui::Button(retar, "BuscarRival", {-250, -620}, {480, 110}, pal::kButtonPrimary,
                              T("buscarRival"), nullptr, 36);
    buscar->Child("Text")->text->autoFit = true;
    ui::AddIcon(buscar, lm::Icon::Challenge);
    Node* rev = ui::Button(retar, "RevanchaButton", {250, -620}, {480, 110}, pal::kButtonSecondary,
                           T("revancha"), nullptr, 36);
    rev->Child("Text")->text->autoFit = true;
    ui::AddIcon(rev, lm::Icon::Replay);
    Lista(retar, "contentScrollViewRanking", 90);
    Node* revancha = ui::Empty(v, "vistaRevancha", {}, {1080, 1500});
    Node* volver = ui::Button(revancha, "RetarJugadoresRankingButton", {0, -620}, {700, 110},
                              pal::kButtonSecondary, T("retarRanking"), nullptr, 36);
    volver->Child("Text")->text->autoFit = true;
    ui::AddIcon(volver, lm::Icon::Ranking);
    Lista(revancha, "contentScrollViewRevancha", 90);
    revancha->SetActive(false);
    v->SetActive(false);
}

void VistaRegalos(Node* raiz) {
    Node* v = ui::Empty(raiz, "scrollViewRewards", {0, 180}, {1080, 1500});
    Node* e = ui::Button(v, "SolicitudesEnviadas", {-250, -620}, {480, 110}, pal::kButtonSecondaryDark,
                         T("enviarRegalo"), nullptr, 36);
    e->Child("Text")->text->autoFit = true;
    ui::AddIcon(e, lm::Icon::Gift);
    Node* r = ui::Button(v, "SolicitudesRecibidas", {250, -620}, {480, 110}, pal::kButtonSecondaryDark,
                         T("regalosRecibidos"), nullptr, 36);
    r->Child("Text")->text->autoFit = true;
    ui::AddIcon(r, lm::Icon::Inventory);
    Lista(v, "contentScrollViewRewardsEnviar", 90);
    Lista(v, "contentScrollViewRewardsRecibir", 90)->SetActive(false);
    // Both lists lie in the same place, so the second backdrop is hidden too. The first one stays
    // and serves both, since SocialManager switches only the lists.
    v->Child("contentScrollViewRewardsRecibirFondo")->SetActive(false);
    Vacio(v, "sinRegalos", -200);
    v->SetActive(false);
}

}  // namespace

void Construye(lm::Scene& escena) {
    Node* raiz = escena.Root();
    ui::Gradient(raiz, "fondo", {}, {1080, 1920}, pal::kSkyTop, pal::kSkyBottom);
    Cabecera(raiz);
    Node* tabs = ui::Empty(raiz, "tabs", {0, -590}, {1080, 110});
    // Tabs 330 wide set 350 apart leave 20 between them.
    Pestana(tabs, "tabAmigos", -350, 330, "amigos", lm::Icon::Friends);
    Pestana(tabs, "tabRanking", 0, 330, "ranking", lm::Icon::Ranking);
    Pestana(tabs, "tabRegalos", 350, 330, "recompensasGratis", lm::Icon::Gift);
    VistaAmigos(raiz);
    VistaRanking(raiz);
    VistaRegalos(raiz);
    // Added once the tree is complete, so the paths SocialManager::Open looks up already exist.
    auto* manager = escena.AddController<SocialManager>();
    // SocialManager uses these window pointers without testing them, so each one has to be set
    // here; a new window needs its own line.
    manager->ventanaRetar = escena.AddController<VentanaRetar>(raiz);
    manager->ventanaAceptarReto = escena.AddController<VentanaAceptarReto>(raiz);
    manager->ventanaResultados = escena.AddController<VentanaResultadosRetos>(raiz);
    manager->ventanaEnviarRegalos = escena.AddController<VentanaEnviarRegalos>(raiz);
    manager->ventanaRegaloRecibido = escena.AddController<VentanaRegaloRecibido>(raiz);
    manager->ventanaInvitar = escena.AddController<VentanaInvitarAmigos>(raiz);
}

}  // namespace social_layout
