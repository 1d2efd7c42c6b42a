/*
 * Builds one row's nodes once and afterwards only shows, hides, recolours and rewrites them.
 * isFriend and userID are read but not set here, so they have to be filled before Init, which
 * picks the styling by isFriend and ends in PintaReto, which needs userID. Init leaves the row in
 * the free state; any other challenge state is painted after it. NoRank takes the place of Init
 * when the player has no row.
 */
#include "ranking/UsuarioRanking.h"

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"

namespace {

namespace ui = lm::ui;
namespace pal = lm::palette;
using lm::Color;
using lm::Node;

constexpr Color kFilaNormal = Color::Hex(0x3B2474, 0.92f);
constexpr Color kFilaUsuario = Color::Hex(0x2BB673, 0.95f);
constexpr Color kFilaPrimero = Color::Hex(0xC9971C, 0.95f);

// Takes the node's image and text out of hit testing, so decoration does not catch a touch meant
// for something else, and returns the node so that it can wrap a builder call.
Node* Pasivo(Node* n) {
    if (n->image) n->image->raycastTarget = false;
    if (n->text) n->text->raycastTarget = false;
    return n;
}

Node* Nombre(Node* fila, const std::string& clave, lm::Vec2 pos, float tam, Color color) {
    Node* n =
        Pasivo(ui::Label(fila, clave, pos, {400, 70}, "", tam, color, lm::HAlign::Left, lm::FontFace::Text));
    n->text->autoFit = true;
    return n;
}

// The four challenge buttons share this position and size, so two shown at once would lie on top
// of each other. They start hidden until PintaReto picks one.
Node* BotonReto(Node* fila, const std::string& clave, Color color, const char* texto, lm::Icon icono) {
    Node* b =
        ui::Button(fila, clave, {330, 0}, {230, 84}, color, I18NDictionary::GetText(texto), nullptr, 30);
    if (Node* t = b->Child("Text")) t->text->autoFit = true;
    ui::AddIcon(b, icono);
    b->SetActive(false);
    return b;
}

using pantalla::Mostrar;

}  // namespace

UsuarioRanking UsuarioRanking::Construye(Node* padre, const std::string& nombreNodo, lm::Vec2 pos) {
    UsuarioRanking r;
    r.raiz = ui::Empty(padre, nombreNodo, pos, {960, 110});
    r.fondo = Pasivo(ui::Box(r.raiz, "fondo", {}, {960, 110}, kFilaNormal, 30));
    r.posicionHolder = ui::Empty(r.raiz, "posicionHolder", {-420, 0}, {100, 100});
    r.posicion = Pasivo(ui::Label(r.posicionHolder, "posicion", {}, {100, 70}, "", 44, pal::kTextLight));
    r.posicion->text->autoFit = true;
    r.iconoPrimero =
        Pasivo(ui::IconLabel(r.posicionHolder, "iconoPrimero", {}, 70, lm::Icon::Trophy, pal::kGold));
    r.iconoSegundo = Pasivo(
        ui::IconLabel(r.posicionHolder, "iconoSegundo", {}, 64, lm::Icon::Trophy, Color::Hex(0xD6DCE8)));
    r.iconoTercero = Pasivo(
        ui::IconLabel(r.posicionHolder, "iconoTercero", {}, 60, lm::Icon::Trophy, Color::Hex(0xCD8A4E)));
    r.foto = Pasivo(ui::Circle(r.raiz, "foto", {-320, 0}, 86, pal::kButtonSecondary));
    Pasivo(ui::IconLabel(r.foto, "icono", {}, 50, lm::Icon::Friends, pal::kTextLight));
    r.nombre = Nombre(r.raiz, "nombre", {-60, 0}, 40, pal::kTextLight);
    r.nombrePrimero = Nombre(r.raiz, "nombrePrimero", {-60, -6}, 44, pal::kTextGold);
    r.estrellas = Pasivo(ui::IconLabel(r.raiz, "estrellas", {-60, 36}, 30, lm::Icon::Star, pal::kGold));
    r.puntosHolder = ui::Empty(r.raiz, "puntosHolder", {170, 0}, {160, 80});
    Pasivo(ui::IconLabel(r.puntosHolder, "copa", {-50, 0}, 44, lm::Icon::Trophy, pal::kBingoGoldTop));
    r.puntos = Pasivo(ui::Label(r.puntosHolder, "puntos", {25, 0}, {110, 60}, "0", 38, pal::kTextLight));
    r.puntos->text->autoFit = true;
    r.noRank = Pasivo(ui::Label(r.raiz, "noRank", {0, 0}, {880, 80}, I18NDictionary::GetText("sinRanking"),
                                40, pal::kTextLight, lm::HAlign::Centre, lm::FontFace::Text));
    r.retarButton = BotonReto(r.raiz, "retarButton", pal::kButtonSecondary, "retar", lm::Icon::Challenge);
    r.aceptarRetoButton =
        BotonReto(r.raiz, "aceptarRetoButton", pal::kButtonPrimary, "aceptarReto", lm::Icon::Challenge);
    r.verResultadosButton =
        BotonReto(r.raiz, "verResultadosButton", pal::kGold, "verResultados", lm::Icon::Trophy);
    r.retadoButton = BotonReto(r.raiz, "retadoButton", pal::kPanelDarkEdge, "retado", lm::Icon::Timer);
    r.retadoButton->Button().interactable = false;  // waiting for the other player: nothing to do yet
    return r;
}

void UsuarioRanking::Init(const std::string& nombreFila, const std::string& puntosFila, int posicionFila,
                          const std::string& nombreJugador) {
    // Whatever an earlier Init or NoRank changed goes back to the plain look first, so a pooled
    // row that last showed position 1 keeps neither its stars nor its gold background.
    for (Node* n : {posicionHolder, foto, nombre, puntosHolder})
        Mostrar(n, true);
    for (Node* n : {nombrePrimero, estrellas, noRank, iconoPrimero, iconoSegundo, iconoTercero, posicion})
        Mostrar(n, false);
    fondo->image->color = kFilaNormal;
    nombre->SetText(nombreFila);
    nombrePrimero->SetText(nombreFila);
    puntos->SetText(puntosFila);
    // An empty player name matches no row, so a row with a blank name is not taken for the
    // player's.
    esJugador = !nombreJugador.empty() && nombreFila == nombreJugador;
    if (!isFriend) {
        posicion->SetText(std::to_string(posicionFila));
        switch (ranking::EstiloDePosicion(posicionFila)) {
            case ranking::EstiloFila::Primero:
                Mostrar(iconoPrimero, true);
                Mostrar(estrellas, true);
                fondo->image->color = kFilaPrimero;
                Mostrar(nombrePrimero, true);
                Mostrar(nombre, false);
                break;
            case ranking::EstiloFila::Segundo:
                Mostrar(iconoSegundo, true);
                break;
            case ranking::EstiloFila::Tercero:
                Mostrar(iconoTercero, true);
                break;
            case ranking::EstiloFila::Normal:
                Mostrar(posicion, true);
                break;
        }
    } else {
        // The number and the trophies are children of this holder, so hiding it keeps them all off
        // a friend's row.
        Mostrar(posicionHolder, false);
    }
    // Comes after the medal styling so that the player's colour wins: at position 1 the player
    // keeps the trophy, the stars and the gold name, but on the green background.
    if (esJugador) fondo->image->color = kFilaUsuario;
    PintaReto(ranking::EstadoReto::Libre);
}

// The trophies need no hiding of their own, as they go with posicionHolder. A later Init shows the
// ordinary parts again.
void UsuarioRanking::NoRank() {
    for (Node* n : {posicionHolder, foto, nombre, nombrePrimero, estrellas, puntosHolder, retarButton,
                    aceptarRetoButton, verResultadosButton, retadoButton})
        Mostrar(n, false);
    fondo->image->color = kFilaUsuario;
    Mostrar(noRank, true);
    // Marks the row as the player's, so that a later PintaReto shows no button on it.
    esJugador = true;
}

void UsuarioRanking::PintaReto(ranking::EstadoReto estado) {
    using ranking::EstadoReto;
    // A state equals only one of the four values below, so at most one button is shown; on the
    // player's own row, or with an empty userID, none is.
    const bool retable = !esJugador && !userID.empty();
    Mostrar(retarButton, retable && estado == EstadoReto::Libre);
    Mostrar(retadoButton, retable && estado == EstadoReto::Retado);
    Mostrar(aceptarRetoButton, retable && estado == EstadoReto::QueTeReta);
    Mostrar(verResultadosButton, retable && estado == EstadoReto::ResultadosDisponibles);
}

void UsuarioRanking::PonFoto(const std::string& path) {
    if (!foto) return;
    // An empty path also clears the picture left by the previous entry, and the drawn face comes
    // back below.
    foto->Image().picture = path;
    foto->image->shape = lm::Shape::Ellipse;
    Mostrar(foto->Child("icono"), path.empty());
}
