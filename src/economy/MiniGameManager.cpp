/*
 * Turns the model's state and events into what the screen shows, and the player's taps into calls
 * on the model. Open looks up the nodes and builds the boxes, and only then starts a game, because
 * drawing a round needs them. Each frame Update advances the model, ProcesaEventos plays the
 * one-off effects such as a new ball or a scored box, and Sincroniza copies the lasting state to
 * the nodes. The golden ball's choice is made outside the model: BolaDeOro starts it, the answer
 * returns through BolaElegida and SetParado, and the model's clock stands still meanwhile.
 */
#include "economy/MiniGameManager.h"

#include <algorithm>

#include "backend/Services.h"
#include "economy/MiniGameLayout.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "platform/Tween.h"
#include "services/I18NDictionary.h"
#include "services/SoundManager.h"

namespace {

using minijuego::Evento;
using minijuego::Fase;
using minijuego::Toque;

void Muestra(lm::Node* n, bool visible) {
    if (n) n->SetActive(visible);
}

// Sincroniza calls this every frame, so the text is set only when it differs from what the node
// already shows.
void Escribe(lm::Node* n, const std::string& texto) {
    if (n && n->GetText() != texto) n->SetText(texto);
}

SoundManager* Sonido() {
    return SoundManager::instance;
}

const char* NombreToque(Toque t) {
    switch (t) {
        case Toque::Rapido:
            return "fast";
        case Toque::Lento:
            return "slow";
        case Toque::MarcaLibre:
            return "freedaub";
        case Toque::Nada:
            break;
    }
    return "none";
}

// TrazaFin calls this after FinDeRonda has set the phase, so a finished round is traced as passed,
// lost or won; the default covers the remaining phases.
const char* NombreFase(Fase f) {
    switch (f) {
        case Fase::RondaSuperada:
            return "passed";
        case Fase::Perdido:
            return "lost";
        case Fase::Ganado:
            return "won";
        default:
            break;
    }
    return "playing";
}

}  // namespace

// A path with no node is skipped without a message. The actions passed in capture `this`, so the
// buttons must not fire once the controller is gone. A second call for the same path replaces the
// first action.
void MiniGameManager::Enlaza(const char* ruta, std::function<void()> accion) {
    if (lm::Node* n = Find(ruta)) n->Button().onClick = std::move(accion);
}

void MiniGameManager::Open() {
    ballContainer = Find("ballContainer");
    fillScore = Find("marcador/fillScore");
    expBar = Find("boosterBar/expBar");
    marcaLibre = Find("marcaLibre");
    for (int i = 0; i < minijuego::kCasillas; ++i) {
        // The position in `casillas` doubles as the model's box index in PreparaVistas, Acierto
        // and CasillasLibres, so the box nodes must all exist and be added in this order.
        lm::Node* n = Find("carton/caja" + std::to_string(i));
        if (!n) continue;
        auto c = std::make_unique<Casilla>(n, true);
        c->carton = 1;
        c->indice = i;
        c->alPulsar = [this, i](Casilla&) { CheckBox(i); };
        c->Start();
        casillas.push_back(std::move(c));
    }
    Enlaza("booster1", [this] { MarcaLibre(); });
    Enlaza("booster2", [this] { BolaDeOro(); });
    Enlaza("bingoButton", [this] { Bingo(); });
    Enlaza("scorePanel/panel/continuar", [this] { CallRestartRound(); });
    for (const char* panel : {"losingPanel", "winningPanel"})
        Enlaza((std::string(panel) + "/panel/jugarOtraVez").c_str(), [this] { JugarOtraVez(); });
    for (const char* ruta : {"cerrar", "scorePanel/panel/volverIsla", "losingPanel/panel/volverIsla",
                             "winningPanel/panel/volverIsla"})
        Enlaza(ruta, [this] { VolverALaIsla(); });
    // Without a golden-ball manager the pointer stays null and BolaDeOro ends the booster at once.
    // With one, `miniJuego` gives it the way back to CasillasLibres, SetParado and BolaElegida.
    if (GetScene()) bolaDeOro = GetScene()->GetController<BolaDeOroManager>();
    if (bolaDeOro) bolaDeOro->miniJuego = this;
    MuestraFoto();
    // Comes last because Empieza draws the first round at once, on the boxes and nodes found
    // above.
    Empieza(lm::Random::Shared().Range(1, 1 << 30));
}

void MiniGameManager::Reinicia(int32_t semilla) {
    Empieza(semilla);
}

// Replaces the whole model, so a reference taken earlier from Modelo() is no longer valid. The
// balls' path comes from the positions of two layout nodes; a missing one gives a default Punto.
void MiniGameManager::Empieza(int32_t semilla) {
    auto punto = [this](const char* ruta) {
        lm::Node* n = Find(ruta);
        return n ? minijuego::Punto{n->position.x, n->position.y} : minijuego::Punto{};
    };
    modelo = std::make_unique<minijuego::MiniGameModel>(semilla, punto("startingPos"), punto("finalPos"));
    // The traced seed lets Reinicia deal the same game again, which holds only while the model
    // makes its random draws in the same order.
    if (lm::Trace::Enabled()) lm::Trace::Emit("minigame", {{"event", "open"}, {"seed", semilla}});
    // Abre only changes the model and queues events. PreparaVistas runs from ProcesaEventos, so
    // the boxes carry their new numbers before Sincroniza fills in the rest.
    modelo->Abre();
    ProcesaEventos();
    Sincroniza();
}

void MiniGameManager::MuestraFoto() {
    lm::Node* foto = Find("marcoFoto/userImage");
    const Services* s = Services::instance;
    // With no node, no services or no picture in the profile, the `sinFoto` child stays as the
    // layout set it.
    if (!foto || !s || s->Profile().userImage.empty()) return;
    foto->Image().picture = s->Profile().userImage;
    foto->image->color = lm::Color::Hex(0xFFFFFF);
    Muestra(foto->Child("sinFoto"), false);
}

void MiniGameManager::Update() {
    if (!modelo) return;
    modelo->Avanza(lm::Time::DeltaTime());
    // Events go before Sincroniza so that a ball launched in this step already has its view when
    // the views are moved.
    ProcesaEventos();
    Sincroniza();
}

// Escape leaves the screen just as the `cerrar` button does.
bool MiniGameManager::OnKey(std::string_view key) {
    if (key != "Escape") return false;
    VolverALaIsla();
    return true;
}

void MiniGameManager::ProcesaEventos() {
    // TomaEventos empties the model's queue into a separate list, so an event queued while this
    // loop runs waits for the next call instead of changing the list under the loop.
    for (const Evento& e : modelo->TomaEventos()) {
        switch (e.tipo) {
            case Evento::Tipo::RondaPreparada:
                PreparaVistas();
                break;
            case Evento::Tipo::BolaNueva:
                NuevaBola(e.id);
                break;
            case Evento::Tipo::BolaOculta:
                break;  // followed by Sincroniza
            case Evento::Tipo::Puntos:
                Acierto(e);
                break;
            case Evento::Tipo::Barra:
                MueveBarra(e);
                break;
            case Evento::Tipo::BingoHecho:
                if (Sonido()) Sonido()->PlayVictoria();
                // The animation goes to `noBingoButton` because bingoDone is now set: the next
                // Sincroniza hides `bingoButton` and shows this one in its place.
                if (lm::Node* b = Find("noBingoButton")) lm::Tweens::PunchScale(b, {0.15f, 0.15f}, 0.6f);
                if (lm::Trace::Enabled())
                    lm::Trace::Emit("minigame", {{"event", "bingo"}, {"score", modelo->currentPoints}});
                break;
            case Evento::Tipo::FinBolaDeOro:
                // Queued when a tap scored while the golden ball was active. The model has already
                // ended it by then, so a SetParado(false) coming back from here changes nothing.
                if (bolaDeOro) bolaDeOro->TerminaBolaDeOro();
                break;
            case Evento::Tipo::FinRonda:
                TrazaFin();
                break;
        }
    }
}

// Runs when the model has dealt a card but launched no ball from it. The boxes are reused from
// round to round, so everything Acierto changed on them, the disabled button included, has to be
// undone here.
void MiniGameManager::PreparaVistas() {
    // The views were built on the nodes destroyed below, so they are dropped first; each node's
    // tweens are stopped before the node goes.
    bolas.clear();
    if (ballContainer)
        for (auto& hijo : ballContainer->Children()) {
            lm::Tweens::KillTarget(hijo.get());
            hijo->Destroy();
        }
    for (size_t i = 0; i < casillas.size(); ++i) {
        Casilla& c = *casillas[i];
        const minijuego::Caja& caja = modelo->Cajas()[i];
        c.SetNumero(caja.numero);
        c.letra = Bola::DeColumna(caja.columna);
        c.yaPulsada = false;
        c.Marcada = false;
        if (c.nodo->button) c.nodo->button->interactable = true;
        Muestra(c.casillaMarcada, false);
        Muestra(c.estrella, false);
        for (lm::Node* t : {c.numeroBlanco})
            if (t) {
                t->SetActive(true);
                t->opacity = 1;
            }
    }
    const auto& ronda = modelo->RondaActual();
    Escribe(Find("cabecera/roundText"),
            std::to_string(modelo->roundNumber) + "/" + std::to_string(minijuego::kMaxRounds));
    Escribe(Find("bocadillo/birdRoundText/birdScoreText"), std::to_string(ronda.maxPoints));
    Escribe(Find("marcador/minScoreText"), std::to_string(ronda.maxPoints));
    if (fillScore) {
        // A fill still running from the last scored box would push the bar up again after it is
        // set to zero.
        lm::Tweens::KillTarget(fillScore);
        fillScore->Image().fillAmount = 0;
    }
    for (lm::Node* b : {Find("booster1"), Find("booster2")})
        if (b) b->opacity = 1;
    // LanzaBola takes numbers out of numberList, so the trace is written here, while the list
    // still holds all the round's balls.
    TrazaRonda();
}

void MiniGameManager::NuevaBola(int id) {
    const minijuego::BolaJuego* b = modelo->Bola(id);
    // A ball with `rueda` false, such as the one the golden ball adds, gets no view.
    if (!b || !ballContainer || !b->rueda) return;
    bolas[id] = std::make_unique<BolaMiniGame>(minigame_layout::ConstruyeBola(ballContainer, id), *b);
}

// The model has already scored the box; this only shows it. Disabling the button stops further
// taps at the screen, and the model refuses a marked box as well.
void MiniGameManager::Acierto(const Evento& e) {
    Casilla& c = *casillas[static_cast<size_t>(e.caja)];
    c.yaPulsada = true;
    c.Marcada = true;
    if (c.nodo->button) c.nodo->button->interactable = false;
    c.MostrarMarca();
    if (e.toque == Toque::MarcaLibre) c.EstrellaMarcaLibre();
    if (Sonido()) {
        if (e.toque == Toque::MarcaLibre)
            Sonido()->PlayMarcaLibre();
        else
            Sonido()->PlayCasillaOk();
    }
    // The bar is full at the round's target and stays full beyond it: with a target of 250, a
    // score of 100 fills 0.4 and a score of 300 fills 1.
    if (fillScore) {
        const float objetivo = static_cast<float>(modelo->RondaActual().maxPoints);
        lm::Tweens::KillTarget(fillScore);
        lm::Tweens::Fill(fillScore, std::min(1.0f, static_cast<float>(modelo->currentPoints) / objetivo),
                         1.0f);
    }
    // A free daub is shown as a quick one, since it earns kFastScore just like a fast tap.
    minigame_layout::PuntosFlotantes(Root(), c.nodo->WorldPosition(), e.puntos, e.toque != Toque::Lento);
    if (lm::Trace::Enabled())
        lm::Trace::Emit("minigame", {{"event", "tap"},
                                     {"box", e.caja},
                                     {"number", c.numero},
                                     {"how", NombreToque(e.toque)},
                                     {"points", e.puntos},
                                     {"score", modelo->currentPoints}});
}

void MiniGameManager::MueveBarra(const Evento& e) {
    if (!expBar) return;
    lm::Tweens::KillTarget(expBar);
    auto& seq = lm::Tweens::NewSequence();
    // A full bar climbs to 1 and then drops to 0, in step with the model, which has already put
    // totalExp back to 0.
    if (e.llena) {
        seq.Append(lm::Tweens::Fill(expBar, 1, 1.0f)).Append(lm::Tweens::Fill(expBar, 0, 0.01f));
        return;
    }
    // The bar never slides backwards slowly. If a fast tap arrives while it is still filling to 1,
    // say at 0.8, and brings a `valor` of 0.5, it drops to 0 and then climbs to 0.5.
    if (expBar->Image().fillAmount > e.valor) seq.Append(lm::Tweens::Fill(expBar, 0, 0.01f));
    seq.Append(lm::Tweens::Fill(expBar, e.valor, 1.0f));
}

// Reads the model without changing it, so the extra calls after a button press only show the
// result sooner than the next Update would. It needs a model to exist.
void MiniGameManager::Sincroniza() {
    const minijuego::MiniGameModel& m = *modelo;
    Escribe(Find("reloj/roundTimer"), std::to_string(m.SegundosMostrados()) + "s!");
    Escribe(Find("marcador/scoreText"), std::to_string(m.currentPoints));
    for (auto& [id, vista] : bolas)
        if (const minijuego::BolaJuego* b = m.Bola(id)) vista->Sigue(*b);
    Escribe(Find("bocadillo/birdText"), I18NDictionary::GetText(m.caption));
    Muestra(Find("bocadillo/birdRoundText"), !m.captionTrasRonda);
    Muestra(Find("bocadillo/birdAfterText"), m.captionTrasRonda);
    Escribe(Find("bocadillo/birdAfterText/puntos"), std::to_string(m.currentPoints));
    for (int s = 0; s < minigame_layout::kCrowdSprites; ++s)
        Muestra(Find("crowd/crowd" + std::to_string(s)), s == m.crowdSprite);
    // Exactly one of the two nodes is shown: `bingoButton` while the card is complete and the
    // bingo unclaimed, `noBingoButton` the rest of the time.
    const bool bingo = m.TodoMarcado() && !m.bingoDone;
    Muestra(Find("bingoButton"), bingo);
    Muestra(Find("noBingoButton"), !bingo);
    SincronizaBoosters();
    SincronizaPaneles();
}

void MiniGameManager::SincronizaBoosters() {
    const minijuego::MiniGameModel& m = *modelo;
    Muestra(Find("boosterBar"), !m.boostersVisibles);
    // These are the conditions of PuedeUsarBooster without its check on the clock. The model still
    // decides when the button is pressed.
    const bool jugando = m.fase == Fase::Jugando && !m.marcaLibreActive && !m.bolaDeOroActiva;
    const std::pair<const char*, bool> botones[] = {{"booster1", m.marcaLibreUsada},
                                                    {"booster2", m.bolaDeOroUsada}};
    for (auto [ruta, usado] : botones) {
        lm::Node* b = Find(ruta);
        if (!b) continue;
        b->SetActive(m.boostersVisibles);
        b->Button().interactable = jugando && !usado;
        // A used booster stays on show, dimmed, until the next round.
        b->opacity = usado ? 0.45f : 1.0f;
    }
    // Comparing with the state last shown starts the fade once per change. Without it, every frame
    // would put the opacity back to 0 and restart the fade.
    if (marcaLibre && m.marcaLibreActive != marcaLibreMostrada) {
        marcaLibreMostrada = m.marcaLibreActive;
        lm::Tweens::KillTarget(marcaLibre);
        marcaLibre->SetActive(marcaLibreMostrada);
        if (marcaLibreMostrada) {
            marcaLibre->opacity = 0;
            lm::Tweens::Fade(marcaLibre, 1, 0.3f);
        }
    }
    if (m.marcaLibreActive)
        Escribe(Find("marcaLibre/reloj/marcaLibreText"), std::to_string(m.SegundosMarcaLibre()));
}

void MiniGameManager::SincronizaPaneles() {
    const minijuego::MiniGameModel& m = *modelo;
    // The score panel stays up through SiguienteRonda, while the captions leading to the next
    // round run; its message then follows the caption and its button is disabled.
    const bool puntuacion = m.fase == Fase::PanelPuntuacion || m.fase == Fase::SiguienteRonda;
    const std::pair<const char*, bool> paneles[] = {{"scorePanel", puntuacion},
                                                    {"losingPanel", m.fase == Fase::Perdido},
                                                    {"winningPanel", m.fase == Fase::Ganado}};
    for (auto [nombre, visible] : paneles) {
        lm::Node* capa = Find(nombre);
        if (!capa) continue;
        capa->SetActive(visible);
        if (!visible) continue;
        Escribe(capa->Find("panel/puntos"), std::to_string(m.currentPoints));
        std::string mensaje =
            I18NDictionary::GetText("puntuacionMinima") + ": " + std::to_string(m.RondaActual().maxPoints);
        if (m.fase == Fase::SiguienteRonda) mensaje = I18NDictionary::GetText(m.caption);
        if (m.fase == Fase::Ganado) mensaje = I18NDictionary::GetText("enhorabuena");
        Escribe(capa->Find("panel/mensaje"), mensaje);
    }
    if (lm::Node* seguir = Find("scorePanel/panel/continuar"))
        seguir->Button().interactable = m.fase == Fase::PanelPuntuacion;
}

void MiniGameManager::CheckBox(int caja) {
    if (modelo) modelo->CheckBox(caja);
    ProcesaEventos();
}

void MiniGameManager::Bingo() {
    if (modelo) modelo->Bingo();
    ProcesaEventos();
}

// A refusal returns before the sound and the trace. The model queues no events here, so Sincroniza
// alone is enough.
void MiniGameManager::MarcaLibre() {
    if (!modelo || !modelo->MarcaLibre()) return;
    if (Sonido()) Sonido()->PlayMarcaLibre();
    if (lm::Trace::Enabled()) lm::Trace::Emit("minigame", {{"event", "booster"}, {"kind", "freedaub"}});
    Sincroniza();
}

void MiniGameManager::BolaDeOro() {
    // The model has to accept before Init runs, because it ignores a chosen number unless the
    // golden ball is active.
    if (!modelo || !modelo->BolaDeOro()) return;
    if (Sonido()) Sonido()->PlayBoladeOro();
    if (lm::Trace::Enabled()) lm::Trace::Emit("minigame", {{"event", "booster"}, {"kind", "goldenball"}});
    if (bolaDeOro)
        bolaDeOro->Init();
    else
        modelo->TerminaBolaDeOro();  // no golden-ball panels on this screen: nothing to choose from
    Sincroniza();
}

void MiniGameManager::CallRestartRound() {
    if (!modelo || !modelo->CallRestartRound()) return;
    if (Sonido()) Sonido()->PlayButton();
    Sincroniza();
}

// Keeps the same model, so its random generator carries on and the new game is not a replay of the
// last. Reinicia queues the new round's events, hence ProcesaEventos.
void MiniGameManager::JugarOtraVez() {
    if (!modelo || !modelo->Reinicia()) return;
    if (Sonido()) Sonido()->PlayButton();
    ProcesaEventos();
    Sincroniza();
}

void MiniGameManager::VolverALaIsla() {
    // The flag is not cleared again, so the trip to the island is requested once, however often
    // the buttons or Escape are pressed.
    if (saliendo) return;
    saliendo = true;
    if (Sonido()) Sonido()->PlayButton();
    if (Services* s = Services::instance) s->VeALaIslaQueToque();
}

void MiniGameManager::NumeroBolaDeOroUsado(int numero) {
    if (modelo) modelo->NumeroBolaDeOroUsado(numero);
}

// The pointers remain owned by `casillas`, and the model must already exist.
std::vector<Casilla*> MiniGameManager::CasillasLibres() {
    std::vector<Casilla*> libres;
    for (size_t i = 0; i < casillas.size(); ++i)
        if (!modelo->Cajas()[i].marcada) libres.push_back(casillas[i].get());
    return libres;
}

void MiniGameManager::SetParado(bool parado) {
    // The model stopped itself when the golden ball started; it only needs telling when it ends.
    if (!parado && modelo) modelo->TerminaBolaDeOro();
}

void MiniGameManager::BolaElegida(ParNumero par) {
    NumeroBolaDeOroUsado(par.numero);
}

void MiniGameManager::TrazaRonda() const {
    if (!lm::Trace::Enabled()) return;
    const auto& r = modelo->RondaActual();
    nlohmann::json carton = nlohmann::json::array();
    for (const auto& c : modelo->Cajas())
        carton.push_back(c.numero);
    lm::Trace::Emit("minigame", {{"event", "round"},
                                 {"round", modelo->roundNumber},
                                 {"duration", r.roundDuration},
                                 {"target", r.maxPoints},
                                 {"balls", modelo->numberList.size()},
                                 {"spin", r.timeToRotate},
                                 {"card", carton},
                                 {"numbers", modelo->numberList}});
}

void MiniGameManager::TrazaFin() const {
    if (!lm::Trace::Enabled()) return;
    lm::Trace::Emit("minigame", {{"event", "end"},
                                 {"round", modelo->roundNumber},
                                 {"score", modelo->currentPoints},
                                 {"target", modelo->RondaActual().maxPoints},
                                 {"boxes", modelo->boxesChecked},
                                 {"bingo", modelo->bingoDone},
                                 {"outcome", NombreFase(modelo->fase)}});
}
