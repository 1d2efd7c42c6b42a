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
constexpr int kIntentosMarca = 6;

bool Visible(const lm::Node* n) {
    return n && n->ActiveInHierarchy() && n->WorldOpacity() > 0.01f;
}

bool Pulsable(const lm::Node* n) {
    return Visible(n) && n->button && n->button->interactable;
}

std::string SinMarcas(std::string texto) {
    for (const char* marca : {"<b>", "</b>"})
        for (size_t p; (p = texto.find(marca)) != std::string::npos;)
            texto.erase(p, std::char_traits<char>::length(marca));
    return texto;
}

}  // namespace

BotJugador::BotJugador(Opciones o) : opciones(o), rng(o.semilla) {}

BotJugador::~BotJugador() {
    if (instance == this) instance = nullptr;
}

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

float BotJugador::Demora() {
    float d = rng.Range(opciones.demoraMin, opciones.demoraMax);
    if (rng.Value() < opciones.probDespiste) d += rng.Range(1.0f, 2.5f);
    return d;
}

bool BotJugador::Toca(lm::Node* nodo) {
    return nodo && lm::Input::TapNode(*nodo);
}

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
    if (salirEn >= 0) {
        Services* s = Services::instance;
        if (!s || s->PendingRequests() == 0 || Ahora() > salirEn + kEsperaEnvio) {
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
    if (buscando) return;
    Services* s = Services::instance;
    bool sinBackend = !s && Ahora() - inicioCamino > kEsperaSinBackend;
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
    if (continuarEn < 0) continuarEn = Ahora() + rng.Range(0.5f, 1.2f);
    if (Ahora() < continuarEn) return;
    if (Toca(boton)) continuarEn = -1;
}

// ---------------------------------------------------------------------------------------------------
// The match

void BotJugador::Juega(GameManager& gm) {
    if (partida != &gm) {
        partida = &gm;
        marcas.clear();
        planeadas.clear();
        reclamoEn = ventanaEn = libreEn = -1;
        bolasVistas = 0;
        boosterEn = Ahora() + opciones.intervaloBooster * rng.Range(0.5f, 1.5f);
        resultado = {};
    }
    if (FinalScreen* f = lm::SceneManager::Get().FindController<FinalScreen>(); f && !f->alEnviarPuntuacion)
        f->alEnviarPuntuacion = [this](const FinalScreen& fs) { AlEnviar(fs); };
    resultado.frames = lm::Time::FrameCount();
    if (gm.GetGameEnded()) return;
    if (AtiendeVentanas(gm)) return;
    if (MarcaLibre(gm)) return;  // the free daub stops the clock until a cell is chosen
    if (!gm.GetGameStarted() || gm.tiempoParado) return;
    PlanificaMarcas(gm);
    if (Reclama(gm)) return;
    if (EjecutaMarca(gm)) return;
    PulsaBooster(gm);
}

bool BotJugador::AtiendeVentanas(GameManager& gm) {
    // A window that asks for a press: the booster windows by their buttons, the rest by any button shown.
    lm::Node* ventana = nullptr;
    std::vector<lm::Node*> botones;
    for (const char* nombre : {"TutorialGroup", "boosterTutorial", "SeleccionBoosters", "UsosBoosterComunes",
                               "PopUpBoosterRegalo", "BolaDeOro"}) {
        lm::Node* n = gm.Find(nombre);
        if (!Visible(n)) continue;
        botones = Pulsables(n);
        if (!botones.empty()) {
            ventana = n;
            break;
        }
    }
    // Marking the golden number now has no button: the picked number's cell is the one to daub.
    if (!ventana && CasillaDorada(gm)) ventana = gm.Find("BolaDeOro");
    if (!ventana) {
        ventanaEn = -1;
        return false;
    }
    // Tip pages stop game time altogether: the bot reads them on the real clock.
    double ahora = lm::Time::RealtimeSinceStartup();
    if (ventanaEn < 0) ventanaEn = ahora + rng.Range(0.4f, 1.0f);
    if (ahora < ventanaEn) return true;
    bool tocado = false;
    if (ventana->name == "SeleccionBoosters") {
        tocado = Toca(ventana->Find("panel/cerrar"));
    } else if (ventana->name == "UsosBoosterComunes") {
        // A free throw is always taken; a paid one about half the time.
        bool paga = rng.Value() < 0.5f;
        for (const char* b : {"panel/tiradaNormal/botonFree", "panel/tiradaNormal/botonNormal",
                              "panel/tutorial/continuar", "panel/cerrar"}) {
            if (!paga && std::string_view(b) == "panel/tiradaNormal/botonNormal") continue;
            if (!tocado && Pulsable(ventana->Find(b))) tocado = Toca(ventana->Find(b));
        }
    } else if (!botones.empty()) {
        // The golden-ball choice is a pick among balls; other windows have one way on.
        size_t inicio = ventana->name == "BolaDeOro"
                            ? static_cast<size_t>(rng.Range(0, static_cast<int>(botones.size()) - 1))
                            : 0;
        for (size_t k = 0; k < botones.size() && !tocado; ++k)
            tocado = Toca(botones[(inicio + k) % botones.size()]);
    } else if (Casilla* dorada = CasillaDorada(gm)) {
        tocado = Toca(dorada->nodo);
    }
    if (tocado) {
        ++resultado.toquesVentana;
        ventanaEn = -1;
    } else {
        ventanaEn = ahora + 0.5;  // nothing took the press: look again shortly
    }
    return true;
}

Casilla* BotJugador::CasillaDorada(GameManager& gm) {
    // Only a picked golden ball waits for a daub; the gold of a claimed pattern is no call to tap.
    BolaDeOroManager* oro = gm.bolaDeOroManager;
    if (!oro || !oro->bolaDeOroactiva || !oro->bolaYapulsada) return nullptr;
    for (ParNumero elegido : {ParNumero{oro->letraSeleccionada, oro->numeroSeleccionado},
                              ParNumero{oro->letraSeleccionada2, oro->numeroSeleccionado2}}) {
        if (elegido.numero == 0) continue;
        for (int c = 1; c <= gm.CartonesEnJuego(); ++c)
            if (Casilla* k = gm.GetCasilla(elegido.letra, elegido.numero, c); k && !k->yaPulsada) return k;
    }
    return nullptr;
}

void BotJugador::PlanificaMarcas(GameManager& gm) {
    // Each new call is looked at once: the cells that hold it get a daub after a human delay.
    if (gm.numerosUsadosBolas.size() < bolasVistas) bolasVistas = 0;  // the calls started afresh
    for (; bolasVistas < gm.numerosUsadosBolas.size(); ++bolasVistas) {
        ParNumero llamada = gm.numerosUsadosBolas[bolasVistas];
        int col = Bola::Columna(llamada.letra);
        for (int c = 1; c <= gm.CartonesEnJuego(); ++c) {
            for (Casilla* k : gm.Columna(c, col)) {
                if (k->numero != llamada.numero || k->Marcada) continue;
                if (std::find(planeadas.begin(), planeadas.end(), k) != planeadas.end()) continue;
                planeadas.push_back(k);
                marcas.push_back({k, Ahora() + Demora()});
                QuizaUnError(gm);
            }
        }
    }
}

void BotJugador::QuizaUnError(GameManager& gm) {
    if (rng.Value() >= opciones.probError) return;
    // A slip of the finger: a number that has not been called yet.
    int c = rng.Range(1, gm.CartonesEnJuego());
    auto& columna = gm.Columna(c, rng.Range(0, 4));
    if (columna.empty()) return;
    Casilla* k = columna[static_cast<size_t>(rng.Range(0, static_cast<int>(columna.size()) - 1))];
    if (k->Marcada || k->casillaEstrella || gm.NumeroUsado(k->Par())) return;
    marcas.push_back({k, Ahora() + Demora()});
}

bool BotJugador::EjecutaMarca(GameManager& gm) {
    double ahora = Ahora();
    auto due = std::min_element(marcas.begin(), marcas.end(),
                                [](const Marca& a, const Marca& b) { return a.cuando < b.cuando; });
    if (due == marcas.end() || due->cuando > ahora) return false;
    Marca m = *due;
    marcas.erase(due);
    if (m.casilla->Marcada) return false;
    if (Toca(m.casilla->nodo)) {
        ++resultado.toquesCasilla;
        return true;
    }
    // The cell's card is not in view (or something covers it): bring the card up, try again shortly.
    Toca(gm.Find("botonCarton" + std::to_string(m.casilla->carton)));
    if (++m.intentos < kIntentosMarca) {
        m.cuando = ahora + 0.2;
        marcas.push_back(m);
    }
    return true;
}

bool BotJugador::Reclama(GameManager& gm) {
    if (!Visible(gm.bingoButtonGold)) {
        reclamoEn = -1;
        return false;
    }
    if (reclamoEn < 0) reclamoEn = Ahora() + rng.Range(0.25f, 0.8f);
    if (Ahora() < reclamoEn) return false;
    reclamoEn = -1;
    if (!Toca(gm.bingoButton)) return false;
    ++resultado.toquesBingo;
    return true;
}

bool BotJugador::MarcaLibre(GameManager& gm) {
    if (!gm.marcaLibreActiva) {
        libreEn = -1;
        return false;
    }
    // The clock is stopped meanwhile: the bot takes its time on the real clock.
    double ahora = lm::Time::RealtimeSinceStartup();
    if (libreEn < 0) libreEn = ahora + rng.Range(0.4f, 1.0f);
    if (ahora < libreEn) return true;
    libreEn = -1;
    for (int intento = 0; intento < 8; ++intento) {
        auto& columna = gm.Columna(rng.Range(1, gm.CartonesEnJuego()), rng.Range(0, 4));
        if (columna.empty()) continue;
        Casilla* k = columna[static_cast<size_t>(rng.Range(0, static_cast<int>(columna.size()) - 1))];
        // A daubed cell does not take the free daub: the tap it waits for is on an undaubed one.
        if (k->yaPulsada || k->casillaEstrella) continue;
        if (Toca(k->nodo)) {
            ++resultado.toquesCasilla;
            return true;
        }
    }
    return false;
}

bool BotJugador::PulsaBooster(GameManager& gm) {
    if (Ahora() < boosterEn || resultado.toquesBooster >= opciones.maxBoosters) return false;
    boosterEn = Ahora() + opciones.intervaloBooster * rng.Range(0.5f, 1.5f);
    for (const char* tipo : {"zonaBoosters/stack/botonBolaDeOro", "zonaBoosters/stack/botonMarcaLibre",
                             "zonaBoosters/stack/botonDoblePuntos", "zonaBoosters/stack/botonTiempo"}) {
        lm::Node* n = gm.Find(tipo);
        if (Pulsable(n) && Toca(n)) {
            ++resultado.toquesBooster;
            return true;
        }
    }
    int primera = rng.Range(1, 3);
    for (int k = 0; k < 3; ++k) {
        int i = (primera - 1 + k) % 3 + 1;
        BotonBooster* caja = gm.Caja(i);
        if (!caja || !Pulsable(caja->boton)) continue;
        if (Toca(caja->boton)) {
            ++resultado.toquesBooster;
            return true;
        }
    }
    return false;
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
    for (const auto& [etiqueta, valor] : filas)
        if (etiqueta && valor)
            out << "  " << SinMarcas(etiqueta->GetText()) << " " << valor->GetText() << "\n";
    if (f.TotalTxt) out << "  " << f.TotalTxt->GetText() << " " << f.totalPuntos << "\n";
    const std::string& r = f.Resultado();
    out << "  Rival" << (rival.empty() ? std::string() : " (" + rival + ")") << ": " << puntosRival << "\n";
    out << "  Result: " << (r == "1" ? "won" : r == "0" ? "lost" : "draw") << "\n";
    return out.str();
}

void BotJugador::AlEnviar(const FinalScreen& f) {
    Services* s = Services::instance;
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
    if (opciones.salirAlTerminar) salirEn = Ahora();
}

BotJugador::Resultado BotJugador::JuegaPartida(Opciones o, int cartones, double dt, double limite) {
    BuscarRivalManager::RegistraPantallas();
    o.conduce = false;
    o.salirAlTerminar = false;
    if (!pref::Tutorial1.Exists() || pref::Tutorial1.Get() != 1) pref::Tutorial1.Set(1);
    pref::numeroCartones.Set(std::clamp(cartones, 1, 3));
    if (pref::casinoElegido.Get() <= 0) pref::casinoElegido.Set(1);
    BotJugador* bot = Instala(o);
    screens::Load(BuscarRivalManager::PantallaPartida(cartones));
    int64_t inicio = lm::Time::FrameCount();
    for (double t = 0; t < limite && !bot->Terminado(); t += dt)
        lm::Engine::Get().Frame(dt);
    Resultado r = bot->resultado;
    r.frames = lm::Time::FrameCount() - inicio;
    return r;
}
