/*
 * Plays a match by tapping the nodes a player would tap. Each frame Update handles one concern, in
 * this order: a pending exit, the match, the rival search, and the road into a match. Within a
 * match, pop-up windows come first; after them the model's bot decides, Ejecuta turns the decision
 * into a tap, and a tap that fails is handed back to the decider. AlEnviar, hooked onto the final
 * screen, stores the result and may schedule the exit. JuegaPartida drives the same bot by running
 * engine frames itself.
 */
#include "match/BotJugador.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "backend/PreferenceKeys.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "match/BolaDeOroManager.h"
#include "match/BotonBooster.h"
#include "match/BuscarRivalManager.h"
#include "match/Casilla.h"
#include "match/FinalScreen.h"
#include "match/GameManager.h"
#include "match/modelo/BotPartida.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Trace.h"

BotJugador* BotJugador::instance = nullptr;

namespace {

constexpr double kEsperaSinBackend = 3;  // seconds before the bot goes on without a backend client
constexpr double kEsperaPartida = 20;    // seconds it waits for the match reply
constexpr double kEsperaEnvio = 10;      // seconds it waits for the score post before ending the run

// A node that is active but almost transparent counts as hidden, so a panel that is fading in is
// left alone until it shows. Null gives false.
bool Visible(const lm::Node* n) {
    return n && n->ActiveInHierarchy() && n->WorldOpacity() > 0.01f;
}

bool Pulsable(const lm::Node* n) {
    return Visible(n) && n->button && n->button->interactable;
}

// Removes the bold tags only; any other markup stays in the text.
std::string SinMarcas(std::string texto) {
    for (const char* marca : {"<b>", "</b>"})
        for (size_t p; (p = texto.find(marca)) != std::string::npos;)
            texto.erase(p, std::char_traits<char>::length(marca));
    return texto;
}

}  // namespace

// The same seed starts this generator and, through OpcionesDelModelo, the decider's. This one only
// times the presses on windows and on the continue button.
BotJugador::BotJugador(Opciones o) : opciones(o), rng(o.semilla) {}

BotJugador::~BotJugador() {
    // A bot replaced by a newer one must not clear the pointer to its successor.
    if (instance == this) instance = nullptr;
}

// The scene manager owns the bot, and the pointer returned is only borrowed. Installing another
// moves `instance` to it, after which the older bot's Update returns at once.
BotJugador* BotJugador::Instala(Opciones o) {
    auto* bot = lm::SceneManager::Get().AddPersistent(std::make_unique<BotJugador>(o));
    instance = bot;
    return bot;
}

void BotJugador::Open() {
    inicioCamino = Ahora();
}

double BotJugador::Ahora() const {
    return lm::Time::Now();
}

bool BotJugador::Toca(lm::Node* nodo) {
    return nodo && lm::Input::TapNode(*nodo);
}

// Walks the tree depth first without recursion. Children are pushed in reverse so that the first
// is popped first, which gives the buttons in tree order. An inactive node drops its whole branch,
// and the root itself is not listed.
std::vector<lm::Node*> BotJugador::Pulsables(lm::Node* raiz) {
    std::vector<lm::Node*> botones;
    if (!Visible(raiz)) return botones;
    std::vector<lm::Node*> pila{raiz};
    while (!pila.empty()) {
        lm::Node* n = pila.back();
        pila.pop_back();
        if (!n->ActiveSelf()) continue;
        if (n != raiz && Pulsable(n)) botones.push_back(n);
        for (auto it = n->Children().rbegin(); it != n->Children().rend(); ++it)
            pila.push_back(it->get());
    }
    return botones;
}

void BotJugador::Update() {
    if (instance != this) return;
    // A negative salirEn means no exit is due. Otherwise the run ends once no requests are pending
    // or, at the latest, kEsperaEnvio seconds after the score went out, so that an unanswered
    // request cannot hold it open.
    if (salirEn >= 0) {
        Services* s = Services::instance;
        if (!s || s->PendingRequests() == 0 || Ahora() > salirEn + kEsperaEnvio) {
            // Cleared so that the quit is requested only once.
            salirEn = -1;
            // The summary went out with the score; say too when the server would not count it.
            if (opciones.imprimeResumen && s && s->Match().puntuacionRechazada != 0)
                std::cout << "  Score: not counted, the server refused it (HTTP "
                          << s->Match().puntuacionRechazada << ")\n"
                          << std::flush;
            lm::Engine::Get().RequestQuit();
        }
        return;
    }
    lm::Scene* activa = lm::SceneManager::Get().Active();
    if (GameManager* gm = activa ? activa->GetController<GameManager>() : nullptr) {
        Juega(*gm);
        return;
    }
    if (activa && activa->GetController<BuscarRivalManager>()) {
        PasaBuscarRival();
        return;
    }
    if (opciones.conduce && !resultado.terminada) Conduce();
}

// ---------------------------------------------------------------------------------------------------
// The road into the match

void BotJugador::Conduce() {
    // Conduce runs every frame and moves on by two flags: `pedido` once the match is asked for,
    // `buscando` once the search screen is loaded. Neither is reset, so a bot takes this road
    // once.
    if (buscando) return;
    Services* s = Services::instance;
    bool sinBackend = !s && Ahora() - inicioCamino > kEsperaSinBackend;
    // The island flag is enough at once; a login alone counts only after kEsperaSinBackend
    // seconds, which leaves time for the island to follow.
    bool listo =
        s && (s->Flags().islaOk || (s->Flags().loginOk && Ahora() - inicioCamino > kEsperaSinBackend));
    if (!listo && !sinBackend) return;
    if (!pedido) {
        pedido = true;
        pedidoEn = Ahora();
        // The bot plays an ordinary match: the guided first one is taken as done.
        if (!pref::Tutorial1.Exists() || pref::Tutorial1.Get() != 1) {
            if (s)
                s->MarcaTutorialHecho();
            else
                pref::Tutorial1.Set(1);
        }
        int casino = opciones.casino > 0 ? opciones.casino
                     : s                 ? std::max(1, s->GetUltimoCasinoDesbloquedado())
                                         : 1;
        // The casino's limit applies only when positive. Asking for 3 cards where the limit is 2
        // gives 2, and the clamp below keeps the stored number between 1 and 3.
        int cartones = opciones.cartones;
        if (s)
            if (int maximo = s->GetNumeroDeCartonesPorCasino(casino); maximo > 0)
                cartones = std::min(cartones, maximo);
        pref::casinoElegido.Set(casino);
        pref::numeroCartones.Set(std::clamp(cartones, 1, 3));
        lm::Log::Info("bot: asking for a match in casino ", casino, " with ", cartones, " cards");
        if (s) s->GetMatch();
        return;
    }
    // The match flag is read as a request still waiting for its reply; without a backend there is
    // nothing to wait for.
    bool respondida = !s || !s->Flags().match;
    if (!respondida && Ahora() - pedidoEn < kEsperaPartida) return;
    if (!respondida) lm::Log::Warning("bot: no match reply; playing with the match data at hand");
    buscando = true;
    screens::Load(screens::kBuscarRival);
}

void BotJugador::PasaBuscarRival() {
    BuscarRivalManager* br = lm::SceneManager::Get().FindController<BuscarRivalManager>();
    lm::Node* boton = br ? br->Find("continuar") : nullptr;
    if (!Pulsable(boton)) return;
    // The delay is drawn once, on the first frame the button can be pressed. If the tap is not
    // taken, the time stays in the past and the next frame tries again.
    if (continuarEn < 0) continuarEn = Ahora() + rng.Range(0.5f, 1.2f);
    if (Ahora() < continuarEn) return;
    if (Toca(boton)) continuarEn = -1;
}

// ---------------------------------------------------------------------------------------------------
// The match

void BotJugador::Juega(GameManager& gm) {
    // A different controller means a new match, so the decider, the window timer and the previous
    // result are dropped.
    if (partida != &gm) {
        partida = &gm;
        decisor.reset();
        ventanaEn = -1;
        resultado = {};
    }
    // Done before the check for the end of the game, so that the hook can still be set once the
    // game is over. A callback already in place is kept.
    if (FinalScreen* f = lm::SceneManager::Get().FindController<FinalScreen>(); f && !f->alEnviarPuntuacion)
        f->alEnviarPuntuacion = [this](const FinalScreen& fs) { AlEnviar(fs); };
    resultado.frames = lm::Time::FrameCount();
    if (gm.GetGameEnded()) return;
    if (AtiendeVentanas(gm)) return;
    const partida::Partida* modelo = gm.Modelo();
    if (!modelo) return;
    // Created only when a model exists, and kept for the rest of the match so that its decisions
    // carry on from frame to frame.
    if (!decisor) decisor.emplace(OpcionesDelModelo());
    // The decisions are the model's bot's; each becomes the tap a player would make.
    if (std::optional<partida::Entrada> e = decisor->Decide(*modelo); e && !Ejecuta(gm, *e))
        decisor->Reintenta(*modelo, *e);
}

// Passes on the seed and the playing style; the options for the road, the printing and the exit
// concern only this class.
partida::BotPartida::Opciones BotJugador::OpcionesDelModelo() const {
    partida::BotPartida::Opciones o;
    o.semilla = opciones.semilla;
    o.demoraMin = opciones.demoraMin;
    o.demoraMax = opciones.demoraMax;
    o.probDespiste = opciones.probDespiste;
    o.probError = opciones.probError;
    o.intervaloBooster = opciones.intervaloBooster;
    o.maxBoosters = opciones.maxBoosters;
    return o;
}

// Returns true for as long as such a window is up, even while the bot is still waiting to press,
// and that holds back the match decisions.
bool BotJugador::AtiendeVentanas(GameManager& gm) {
    // The windows the match model knows nothing of (tip pages, the booster selection, the gift notice,
    // the use window's first-use page) ask for a press of any button they show.
    lm::Node* ventana = nullptr;
    std::vector<lm::Node*> botones;
    // The first window in this order with a button that can be pressed is the one handled; a
    // visible window without one does not block play.
    for (const char* nombre : {"TutorialGroup", "boosterTutorial", "SeleccionBoosters", "PopUpBoosterRegalo",
                               "UsosBoosterComunes/panel/tutorial"}) {
        lm::Node* n = gm.Find(nombre);
        if (!Visible(n)) continue;
        botones = Pulsables(n);
        if (!botones.empty()) {
            ventana = n;
            break;
        }
    }
    if (!ventana) {
        ventanaEn = -1;
        return false;
    }
    // Tip pages stop game time altogether: the bot reads them on the real clock.
    double ahora = lm::Time::RealtimeSinceStartup();
    // The reading time is drawn once per window: seen at 100.0 with a draw of 0.7, it is pressed
    // from 100.7 on.
    if (ventanaEn < 0) ventanaEn = ahora + rng.Range(0.4f, 1.0f);
    if (ahora < ventanaEn) return true;
    bool tocado = false;
    // The booster selection is left only through its close button, while the other windows have
    // their buttons tried in turn until one takes the tap.
    if (ventana->name == "SeleccionBoosters") {
        tocado = Toca(ventana->Find("panel/cerrar"));
    } else {
        for (size_t k = 0; k < botones.size() && !tocado; ++k)
            tocado = Toca(botones[k]);
    }
    if (tocado) {
        ++resultado.toquesVentana;
        ventanaEn = -1;
    } else {
        ventanaEn = ahora + 0.5;  // nothing took the press: look again shortly
    }
    return true;
}

// The order of the paths is their priority. Only the first button that can be pressed is tapped,
// and if that tap fails the later ones are not tried.
bool BotJugador::TocaPrimero(GameManager& gm, std::initializer_list<const char*> rutas) {
    for (const char* ruta : rutas)
        if (lm::Node* n = gm.Find(ruta); Pulsable(n)) return Toca(n);
    return false;
}

// Gives true only when the tap that carries out the decision was taken, and only then raises a
// counter; false sends the decision back through Juega.
bool BotJugador::Ejecuta(GameManager& gm, const partida::Entrada& e) {
    using partida::TipoEntrada;
    switch (e.tipo) {
        case TipoEntrada::marcar: {
            std::vector<Casilla*>& columna = gm.Columna(e.a, e.b);
            if (e.a > gm.CartonesEnJuego() || e.c >= columna.size()) return false;
            if (Toca(columna[e.c]->nodo)) {
                ++resultado.toquesCasilla;
                return true;
            }
            // The cell's card is not in view (or something covers it): bring the card up, try again.
            Toca(gm.Find("botonCarton" + std::to_string(e.a)));
            // Still false when the card button took the tap, because the daub itself has not been
            // made.
            return false;
        }
        case TipoEntrada::reclamar:
            if (!Toca(gm.bingoButton)) return false;
            ++resultado.toquesBingo;
            return true;
        case TipoEntrada::caja: {
            BotonBooster* caja = gm.Caja(e.a);
            if (!caja || !Pulsable(caja->boton) || !Toca(caja->boton)) return false;
            ++resultado.toquesBooster;
            return true;
        }
        // The decision does not say which booster is on the stack, so whichever of the four
        // buttons can be pressed is taken.
        case TipoEntrada::pila:
            if (!TocaPrimero(gm, {"zonaBoosters/stack/botonBolaDeOro", "zonaBoosters/stack/botonMarcaLibre",
                                  "zonaBoosters/stack/botonDoblePuntos", "zonaBoosters/stack/botonTiempo"}))
                return false;
            ++resultado.toquesBooster;
            return true;
        case TipoEntrada::usarVentana:
            // The free use is tried before the normal one.
            if (!TocaPrimero(gm, {"UsosBoosterComunes/panel/tiradaNormal/botonFree",
                                  "UsosBoosterComunes/panel/tiradaNormal/botonNormal"}))
                return false;
            ++resultado.toquesVentana;
            return true;
        case TipoEntrada::cerrarVentana:
            if (!TocaPrimero(gm, {"UsosBoosterComunes/panel/cerrar"})) return false;
            ++resultado.toquesVentana;
            return true;
        case TipoEntrada::elegirBolaDeOro: {
            // The model counts the choices from 0 and the nodes from 1, so choice 2 is bola3. The
            // string is a named local because the list below holds only a pointer to its
            // characters.
            const std::string bola = "BolaDeOro/holder/bola" + std::to_string(e.a + 1);
            if (!TocaPrimero(gm, {bola.c_str()})) return false;
            ++resultado.toquesVentana;
            return true;
        }
        default:
            return false;  // the bot neither pauses nor quits
    }
}

// ---------------------------------------------------------------------------------------------------
// The end

std::string BotJugador::TextoResumen(const FinalScreen& f, const std::string& rival, int puntosRival) {
    std::ostringstream out;
    out << "Match summary\n";
    const std::pair<lm::Node*, lm::Node*> filas[6] = {
        {f.marcasCorrectasTxt, f.puntosMarcasCorrectas},
        {f.bonificacionVelocidadTxt, f.puntosBonificacionVelocidad},
        {f.bingosTxt, f.puntosBingos},
        {f.multiBingoTxt, f.puntosMultiBingo},
        {f.bonificacionTxt, f.puntosBonificacion},
        {f.penalizacionTxt, f.puntosPenalizacion}};
    // A row is printed only when both its label and its value exist.
    for (const auto& [etiqueta, valor] : filas)
        if (etiqueta && valor)
            out << "  " << SinMarcas(etiqueta->GetText()) << " " << valor->GetText() << "\n";
    if (f.TotalTxt) out << "  " << f.TotalTxt->GetText() << " " << f.totalPuntos << "\n";
    const std::string& r = f.Resultado();
    out << "  Rival" << (rival.empty() ? std::string() : " (" + rival + ")") << ": " << puntosRival << "\n";
    // Any result other than "1" or "0" is printed as a draw.
    out << "  Result: " << (r == "1" ? "won" : r == "0" ? "lost" : "draw") << "\n";
    return out.str();
}

void BotJugador::AlEnviar(const FinalScreen& f) {
    Services* s = Services::instance;
    // This flag ends the loop in JuegaPartida and keeps Update from driving into another match.
    resultado.terminada = true;
    resultado.resumen = f.Resumen();
    resultado.rival = s ? s->Match().puntosRival : 0;
    resultado.resultado = f.Resultado();
    resultado.siguienteEscena = f.SiguienteEscena();
    resultado.frames = lm::Time::FrameCount();
    if (lm::Trace::Enabled())
        lm::Trace::Emit("bot", {{"event", "done"},
                                {"daubTaps", resultado.toquesCasilla},
                                {"bingoTaps", resultado.toquesBingo},
                                {"boosterTaps", resultado.toquesBooster},
                                {"windowTaps", resultado.toquesVentana}});
    if (opciones.imprimeResumen)
        std::cout << TextoResumen(f, s ? s->Match().rival : std::string(), resultado.rival) << std::flush;
    // Only notes the time; Update asks for the quit later, when the pending requests are done.
    if (opciones.salirAlTerminar) salirEn = Ahora();
}

BotJugador::Resultado BotJugador::JuegaPartida(Opciones o, int cartones, double dt, double limite) {
    BuscarRivalManager::RegistraPantallas();
    // The caller runs the frames here, so the bot must neither look for a match of its own nor end
    // the run.
    o.conduce = false;
    o.salirAlTerminar = false;
    if (!pref::Tutorial1.Exists() || pref::Tutorial1.Get() != 1) pref::Tutorial1.Set(1);
    pref::numeroCartones.Set(std::clamp(cartones, 1, 3));
    if (pref::casinoElegido.Get() <= 0) pref::casinoElegido.Set(1);
    BotJugador* bot = Instala(o);
    screens::Load(BuscarRivalManager::PantallaPartida(cartones));
    // The engine's frame count covers the whole run, so the match's own is the difference: from
    // 100 to 1300 gives 1200.
    int64_t inicio = lm::Time::FrameCount();
    // The limit is counted in simulated seconds: with dt 0.1 and a limit of 300 it runs about 3000
    // frames at most. When the limit is reached first, the result comes back with `terminada`
    // still false.
    for (double t = 0; t < limite && !bot->Terminado(); t += dt)
        lm::Engine::Get().Frame(dt);
    Resultado r = bot->resultado;
    r.frames = lm::Time::FrameCount() - inicio;
    return r;
}
