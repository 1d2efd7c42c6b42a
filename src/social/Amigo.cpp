/*
 * Builds one friend row and keeps it up to date: photo or initial, name, score and the buttons
 * that suit the friend's current state. The state methods store the data they are given and end in
 * Pinta, which asks BotonesDe what to show and has Boton create what is missing. Callbacks may
 * arrive before or after a button exists, because Liga runs both from Conecta and on creation.
 * Each callback receives the row itself and can read the challenge, gift or result data stored
 * there.
 */
#include "social/Amigo.h"

#include <algorithm>
#include <iterator>

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "platform/Widgets.h"
#include "services/I18NDictionary.h"
#include "social/ReglasSociales.h"

namespace {

using lm::Node;
namespace ui = lm::ui;
namespace pal = lm::palette;

// Its length sizes botones, which is indexed by enum value, so a new BotonAmigo needs an entry
// here as well as in kAspectos and kAcciones.
constexpr BotonAmigo kTodos[] = {BotonAmigo::Retar,  BotonAmigo::AceptarReto,  BotonAmigo::VerResultados,
                                 BotonAmigo::Retado, BotonAmigo::EnviarRegalo, BotonAmigo::RecibirRegalo,
                                 BotonAmigo::Add,    BotonAmigo::Ocultar};

// The action buttons can share one position because BotonesDe returns at most one of them per
// state; only add and hide appear as a pair.
struct Aspecto {
    const char* nodo;
    const char* texto;  // translation key; none for an icon-only button
    lm::Icon icono;
    lm::Color color;
    lm::Vec2 pos, tam;
};

// Indexed by BotonAmigo. The action buttons share the right end of the row; add and hide sit together.
constexpr Aspecto kAspectos[] = {
    {"retarButton", "retar", lm::Icon::Challenge, pal::kButtonPrimary, {300, 0}, {300, 100}},
    {"aceptarRetoButton", "aceptarReto", lm::Icon::Play, pal::kBingoGoldBottom, {300, 0}, {300, 100}},
    {"verResultadosButton", "verResultados", lm::Icon::Trophy, pal::kButtonSecondary, {300, 0}, {300, 100}},
    {"retadoButton", "retado", lm::Icon::Timer, pal::kDisabledGrey, {300, 0}, {300, 100}},
    {"enviarRegaloButton", "enviar", lm::Icon::Gift, pal::kButtonPrimary, {300, 0}, {300, 100}},
    {"recibirRegaloButton", "recoger", lm::Icon::Gift, pal::kBingoGoldBottom, {300, 0}, {300, 100}},
    {"addButton", nullptr, lm::Icon::Plus, pal::kButtonPrimary, {250, 0}, {110, 100}},
    {"ocultarButton", nullptr, lm::Icon::Close, pal::kButtonDanger, {385, 0}, {110, 100}},
};

// Stops decorative nodes from catching touches meant for what lies beneath them, and returns the
// node so that a creation call can be wrapped.
Node* SinToques(Node* n) {
    if (n->image) n->image->raycastTarget = false;
    if (n->text) n->text->raycastTarget = false;
    return n;
}

}  // namespace

std::vector<BotonAmigo> BotonesDe(EstadoAmigo estado) {
    switch (estado) {
        case EstadoAmigo::Standart:
            return {BotonAmigo::Retar};
        case EstadoAmigo::Sugerencia:
            return {BotonAmigo::Add, BotonAmigo::Ocultar};
        // Both gift states show the send button; PintaEnviar tells them apart by greying it out
        // once the gift is sent.
        case EstadoAmigo::PuedeRecibirRegalo:
        case EstadoAmigo::RegaloEnviado:
            return {BotonAmigo::EnviarRegalo};
        case EstadoAmigo::TeEnviaRegalo:
            return {BotonAmigo::RecibirRegalo};
        case EstadoAmigo::Retada:
            return {BotonAmigo::Retado};
        case EstadoAmigo::TeReta:
            return {BotonAmigo::AceptarReto};
        case EstadoAmigo::ResultadosDisponibles:
            return {BotonAmigo::VerResultados};
        case EstadoAmigo::SinRetos:
            return {};
    }
    // Reached only by a value outside the enumerators, which gives a row without buttons.
    return {};
}

Amigo::Amigo(Node* contenedor, const std::string& nombreNodo, float y) {
    fila = ui::Box(contenedor, nombreNodo, {0, y}, {kAncho, kAlto - 14}, pal::kPanel, 32);
    fila->image->outlineWidth = 4;
    fila->image->outlineColor = pal::kPanelEdge;
    foto = SinToques(ui::Circle(fila, "foto", {-kAncho / 2 + 80, 0}, 110, pal::kButtonSecondary));
    inicial = SinToques(ui::Label(foto, "inicial", {}, {100, 100}, "?", 56, pal::kTextLight));
    nombreText = SinToques(ui::Label(fila, "nombre", {-130, -24}, {420, 56}, "", 40, pal::kTextDark,
                                     lm::HAlign::Left, lm::FontFace::Text));
    nombreText->text->autoFit = true;
    Node* copa = ui::IconLabel(fila, "copa", {-325, 28}, 36, lm::Icon::Trophy, pal::kBingoGoldBottom);
    (void)copa;
    puntosText = SinToques(ui::Label(fila, "puntos", {-110, 28}, {380, 44}, "0", 34, pal::kTextMuted,
                                     lm::HAlign::Left, lm::FontFace::Text));
    // Must come before PersonaStandart, since Pinta indexes botones; a null entry means the button
    // has not been created yet.
    botones.assign(std::size(kTodos), nullptr);
    PersonaStandart();
}

// Made the first time it is shown or asked for: most rows only ever show one or two of their buttons,
// and a list may hold thousands of rows.
Node* Amigo::Boton(BotonAmigo boton) const {
    // A reference into the vector, so assigning the new node below also fills the cache that Liga
    // and PintaEnviar read.
    Node*& creado = botones[static_cast<size_t>(boton)];
    if (creado) return creado;
    const Aspecto& a = kAspectos[static_cast<int>(boton)];
    creado = ui::Button(fila, a.nodo, a.pos, a.tam, a.color,
                        a.texto ? I18NDictionary::GetText(a.texto) : std::string(), nullptr, 30);
    if (Node* texto = creado->Child("Text")) {
        texto->text->autoFit = true;
        texto->text->fontSize = 36;
    }
    ui::AddIcon(creado, a.icono);
    creado->SetActive(false);
    if (boton == BotonAmigo::Retado) creado->Button().interactable = false;
    // Picks up callbacks that Conecta stored before this button existed.
    Liga(boton);
    PintaEnviar();
    return creado;
}

// Does nothing for a button not yet created or a callback left empty. The handler keeps its own
// copy of the function, so changing acciones takes effect only through another Liga. It also holds
// a raw pointer to this row, which must therefore stay at the same address while the button can be
// pressed.
void Amigo::Liga(BotonAmigo boton) const {
    // Indexed by BotonAmigo; the waiting button does nothing.
    static constexpr std::function<void(Amigo&)> Acciones::*kAcciones[] = {
        &Acciones::retar,        &Acciones::aceptarReto,   &Acciones::verResultados, nullptr,
        &Acciones::enviarRegalo, &Acciones::recibirRegalo, &Acciones::add,           &Acciones::ocultar};
    auto miembro = kAcciones[static_cast<size_t>(boton)];
    Node* n = botones[static_cast<size_t>(boton)];
    if (!n || !miembro || !(acciones.*miembro)) return;
    Amigo* yo = const_cast<Amigo*>(this);
    n->Button().onClick = [yo, f = acciones.*miembro] { f(*yo); };
}

void Amigo::Conecta(const Acciones& nuevas) {
    acciones = nuevas;
    for (BotonAmigo b : kTodos)
        Liga(b);
}

void Amigo::SetDatos(const std::string& nombreVisto, const std::string& puntosVistos) {
    nombre = social::NombreVisible(nombreVisto);
    nombreText->SetText(nombre);
    // Uses the name as returned by NombreVisible, so the initial matches the text on screen.
    inicial->SetText(social::Inicial(nombre));
    SetPuntos(puntosVistos);
}

void Amigo::SetPuntos(const std::string& puntosVistos) {
    puntos = puntosVistos.empty() ? "0" : social::NombreVisible(puntosVistos);
    puntosText->SetText(puntos);
}

void Amigo::SetFoto(const std::string& archivo) {
    archivoFoto = archivo;
    foto->Image().picture = archivo;
    foto->Image().preserveAspect = true;
    // An empty file name brings the initial back in place of the picture.
    inicial->SetActive(archivo.empty());
}

void Amigo::SetVisible(bool v) {
    visible = v;
    fila->SetActive(v);
}

// Combines scrolling with the visibility chosen through SetVisible: after SetVisible(false),
// EnVista(true) still leaves the row hidden. The node is touched only when its active flag really
// changes.
void Amigo::EnVista(bool enVista) {
    const bool activa = visible && enVista;
    if (fila->ActiveSelf() != activa) fila->SetActive(activa);
}

void Amigo::SetY(float y) {
    fila->position.y = y;
}

void Amigo::Pinta(EstadoAmigo nuevo) {
    // Set before any button is created, because Boton calls PintaEnviar, which reads it.
    estado = nuevo;
    const std::vector<BotonAmigo> mostrados = BotonesDe(nuevo);
    for (BotonAmigo b : kTodos) {
        const bool mostrar = std::find(mostrados.begin(), mostrados.end(), b) != mostrados.end();
        // Hides buttons that already exist but never creates one just to hide it. Going from
        // Standart to TeReta creates the accept button and switches off the challenge button.
        if (mostrar || botones[static_cast<size_t>(b)]) Boton(b)->SetActive(mostrar);
    }
    // Needed for a send button that already existed: Boton returns it early without repainting, so
    // it would stay grey when leaving RegaloEnviado.
    PintaEnviar();
}

void Amigo::PintaEnviar() const {
    Node* enviar = botones[static_cast<size_t>(BotonAmigo::EnviarRegalo)];
    if (!enviar) return;
    enviar->Button().interactable = estado != EstadoAmigo::RegaloEnviado;
    enviar->image->color = estado == EstadoAmigo::RegaloEnviado ? pal::kDisabledGrey : pal::kButtonPrimary;
}

void Amigo::PersonaStandart() {
    Pinta(EstadoAmigo::Standart);
}

void Amigo::PersonaSugerencia() {
    Pinta(EstadoAmigo::Sugerencia);
}

void Amigo::SetPersonaRegalo() {
    // Pinta does not touch this flag, so it stays set when the row later changes state.
    personaRegalo = true;
    PersonaQuePuedeRecibirRegalo();
}

void Amigo::PersonaQuePuedeRecibirRegalo() {
    Pinta(EstadoAmigo::PuedeRecibirRegalo);
}

void Amigo::DesactivarRetos() {
    Pinta(EstadoAmigo::SinRetos);
}

void Amigo::PersonaRetada() {
    personaRetada = true;
    Pinta(EstadoAmigo::Retada);
}

void Amigo::PersonaQueTeReta(const std::string& idDelReto, const std::string& puntosDelReto,
                             const std::string& semilla) {
    idReto = idDelReto;
    puntosReto = puntosDelReto;
    semillaReto = semilla;
    personaQueTeReta = true;
    Pinta(EstadoAmigo::TeReta);
}

void Amigo::ResultadosDisponibles(const lm::Json& reto, const std::string& miId) {
    // Reads a field as text whatever its JSON type: the number 50 becomes "50", while a missing
    // key, a null or a non-object reto gives an empty string.
    auto texto = [&](const char* clave) {
        auto it = reto.is_object() ? reto.find(clave) : reto.end();
        if (it == reto.end()) return std::string();
        if (it->is_string()) return it->get<std::string>();
        return it->is_null() ? std::string() : it->dump();
    };
    tipo_reward = texto("reward_type");
    cantidad_reward = texto("reward_amount");
    idRetoResultado = texto("id");
    auto objeto = [&](const char* clave) {
        // The contains check matters because reto is const, and indexing a const JSON object with
        // an absent key is not allowed; absent parts become null JSON.
        return reto.is_object() && reto.contains(clave) ? reto[clave] : lm::Json();
    };
    challengerMatch = objeto("challenger_match");
    challengedMatch = objeto("challenged_match");
    challengerUser = objeto("challenger_user");
    challengedUser = objeto("challenged_user");
    // miId lets PuntosDe work out which of the two scores belongs to this player.
    const social::PuntosDeReto p = social::PuntosDe(reto, miId);
    puntosTuyos = std::to_string(p.tuyos);
    puntosAmigo = std::to_string(p.amigo);
    personaResultadosDisponibles = true;
    Pinta(EstadoAmigo::ResultadosDisponibles);
}

void Amigo::RegaloEnviado() {
    Pinta(EstadoAmigo::RegaloEnviado);
}

void Amigo::PersonaQueTeEnviaRegalo(int tipo, int cantidad, const std::string& id) {
    rewardRecibido = std::to_string(tipo);
    cantidadRecibida = std::to_string(cantidad);
    idRegalo = id;
    // Unlike the other state methods, this one also shows the row, so a gift appears even on a row
    // hidden earlier.
    SetVisible(true);
    Pinta(EstadoAmigo::TeEnviaRegalo);
}
