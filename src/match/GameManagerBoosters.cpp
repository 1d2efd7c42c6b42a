// In-match boosters: the three boxes, the energy-bar rewards, the kind-button stack and the effects.
#include <algorithm>
#include <optional>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/BolaDeOroManager.h"
#include "match/BotonBooster.h"
#include "match/ColoresPartida.h"
#include "match/GameManager.h"
#include "match/PopUpBoosterRegalo.h"
#include "match/TextosPartida.h"
#include "match/UsosBoosterComunes.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "services/SoundManager.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAnalytics.h"

namespace {
// Maps a booster kind to the scene path of its button in the stack. The return after the switch
// covers a value outside the four kinds, so a caller gets a path to search for whatever it passes.
const char* NombreBotonTipo(TipoBooster tipo) {
    switch (tipo) {
        case TipoBooster::bolaDeOro:
            return "zonaBoosters/stack/botonBolaDeOro";
        case TipoBooster::marcaLibre:
            return "zonaBoosters/stack/botonMarcaLibre";
        case TipoBooster::doblePuntos:
            return "zonaBoosters/stack/botonDoblePuntos";
        case TipoBooster::boosterTiempo:
            return "zonaBoosters/stack/botonTiempo";
    }
    return "zonaBoosters/stack/botonBolaDeOro";
}
}  // namespace

// Boxes are numbered from 1. Any other number, such as the 0 that stands for the stack in the
// trace, gives null, and so does a box that was not created, so callers test the result. The box
// stays owned by the controller.
BotonBooster* GameManager::Caja(int numBoton) const {
    return numBoton == 1   ? boost1.get()
           : numBoton == 2 ? boost2.get()
           : numBoton == 3 ? boost3.get()
                           : nullptr;
}

// Writes the player's balance of booster uses to its label, or 0 when the services are not up.
void GameManager::ActualizaBoostersRestantes() {
    if (lm::Node* t = Find("usosBoosterTxt"))
        t->SetText(std::to_string(Services::instance ? Services::instance->Boosters().usosBooster : 0));
}

// ---- Boxes ----

void GameManager::SetearCajasDeBooster() {
    // Before the clock starts (the guided first match's pages) the boxes show what the set-up deals.
    std::optional<partida::Partida> reparto;
    // `emplace` runs only when there is no model yet. The temporary deal lives in `reparto`,
    // declared outside the expression, so the reference `p` stays valid for the loop and for the
    // stack below.
    const partida::Partida& p = modelo ? *modelo : reparto.emplace(ConfiguracionDePartida());
    for (int n = 1; n <= 3; ++n)
        MuestraCaja(n, p);
    MuestraPila(p);
}

// Copies one box from the model to the screen. The code is stored before the view is looked up, so
// the preference is kept even when this screen has no such box. The free mark goes on last, once
// the box has its new contents.
void GameManager::MuestraCaja(int n, const partida::Partida& p) {
    // The boxes are stored for the next match, which starts with them from casino 3 on.
    pref::Booster.Set(n, p.CodigoCaja(n));
    BotonBooster* caja = Caja(n);
    if (!caja) return;
    AsignaCajasDeBooster(*caja, p.CodigoCaja(n));
    if (p.CajaGratis(n)) caja->MarcaBoosterGratis();
}

// Turns a box code into a label and a kind. Codes 1 to 4 are one above the `TipoBooster` value, so
// code 3 becomes value 2; codes 5 to 9 are passed on as special codes instead. Any other code
// shows the "add boosters" label. Entry 0 of the key table is never read, as both ranges start
// above it.
void GameManager::AsignaCajasDeBooster(BotonBooster& boton, int numBooster) {
    static constexpr const char* kClaves[10] = {"",
                                                "BolaDeOroBoost",
                                                "MarcaLibreBoost",
                                                "DoblePuntosBoost",
                                                "TiempoBoost",
                                                "TiempoBoostEpico",
                                                "dobleExp",
                                                "bolaDeOrox2",
                                                "triplePuntos",
                                                "recargaAutomatica"};
    if (numBooster >= 1 && numBooster <= 4) {
        boton.SetEtiqueta(Traduce(kClaves[numBooster]), colores::kLetraBoost);
        boton.AsignaTipoBooster(static_cast<TipoBooster>(numBooster - 1));
    } else if (numBooster >= 5 && numBooster <= 9) {
        boton.SetEtiqueta(Traduce(kClaves[numBooster]), colores::kLetraBoost);
        boton.MuestraCodigoEspecial(numBooster);
    } else {
        boton.SetEtiqueta(Traduce("addBosters"), colores::kLetraSinBoost);
    }
    boton.SetPulsable(true);
}

// Sends a press on a box to the model and marks the box used only if the model took it. The effect
// is not started here: it comes back as an event and reaches `AlDispararBooster`.
void GameManager::BotonBoost(int numBoton) {
    BotonBooster* caja = Caja(numBoton);
    if (gameEnded || !modelo || !caja) return;
    // Code 8 is the triple multiplier. It is turned down while double points run, as both share
    // one group and one countdown text; `DoblePuntos` makes the opposite check. Returning before
    // the input keeps the refused press out of the match's record.
    if (modelo->CodigoCaja(numBoton) == 8 && modelo->DoblePuntos()) {
        LanzaMensajeMarca(Traduce("yaTienesMultiplicador"), false);
        return;
    }
    // An empty box, or added time once no time can be added: the press does nothing.
    if (modelo->MotivoCaja(numBoton)) return;
    // Read before the input is applied, because the model may change the box while taking it and
    // the view needs to know how the box stood when it was pressed.
    const bool gratis = modelo->CajaGratis(numBoton);
    if (!AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::caja, numBoton))) return;
    caja->BoosterUsado(gratis);
}

void GameManager::TrazaBooster(int codigo, int numBoton, const char* via, bool gratis) const {
    if (!lm::Trace::Enabled()) return;
    lm::Trace::Emit("match", {{"event", "booster"},
                              {"code", codigo},
                              {"box", numBoton},
                              {"via", via},
                              {"free", gratis},
                              {"uses", Services::instance ? Services::instance->Boosters().usosBooster : 0}});
}

void GameManager::LlamaAVentanaDeBoosters(TipoBooster boosterSeleccionado, int numeroBoton) {
    pref::misionBoosterUsadoDiario.Add(1);
    // Without a model no box counts as free.
    ActivaPantallaUsosBoosterComunes(boosterSeleccionado, modelo ? modelo->CajaGratis(numeroBoton) : false);
}

// Stops the screen's clock, hides the pointing hands of the three boxes and opens the use window
// for the given kind. The clock stays stopped until something releases it, normally through
// `SueltaReloj`.
void GameManager::ActivaPantallaUsosBoosterComunes(TipoBooster boosterSalido, bool esGratis) {
    tiempoParado = true;
    for (int n = 1; n <= 3; ++n)
        if (BotonBooster* c = Caja(n)) c->MostrarMano(false);
    if (usosBoosterComunes) {
        usosBoosterComunes->Mostrar();
        usosBoosterComunes->SetUsosBoosterComunes(boosterSalido, esGratis);
    }
}

// Follows the model's use window. With `acierto` set the window opens, `a` being the kind and `b`
// the box; otherwise it closes, and `c` equal to 1 is handed to `Cerrar`. The event comes from the
// model, so `modelo` is used here without a test.
void GameManager::AlCambiarVentana(const partida::Evento& e) {
    if (e.acierto) {
        LlamaAVentanaDeBoosters(static_cast<TipoBooster>(e.a), e.b);
        return;
    }
    // A use refills its box from the list.
    MuestraCaja(e.b, *modelo);
    if (usosBoosterComunes) usosBoosterComunes->Cerrar(e.c == 1);
}

// View of a booster used from the window, reached from `AlDispararBooster`. A free box does not
// take a use from the player. The code is turned back into a kind so that window and stack share
// `DispararBooster`.
void GameManager::AlUsarVentana(int codigo, int numBoton, bool gratis) {
    if (!gratis && usosBoosterComunes) usosBoosterComunes->RestarUsoBooster();
    TrazaBooster(codigo, numBoton, "window", gratis);
    DispararBooster(partida::TipoDeCaja(codigo));
}

void GameManager::AcreditaUsosDeVideo(float segundos) {
    // The advert's uses and longer wait are granted by the advert source, which no server that replays
    // the match can see: such a match is not offered for verification.
    SinRegistro("a video reward was taken in the use window");
    // The model receives the player's whole balance after the advert, not just the uses added by
    // it.
    if (modelo && Services::instance)
        modelo->AcreditaUsos(Services::instance->Boosters().usosBooster, segundos);
}

bool GameManager::CajaLibre(int n) const {
    BotonBooster* c = Caja(n);
    return c && c->isFree;
}

void GameManager::TickManosBooster(float dt) {
    for (int n = 1; n <= 3; ++n) {
        if (!CajaLibre(n)) continue;
        timerManoBoster += dt;
        if (timerManoBoster >= 10) {
            Caja(n)->MostrarMano(true);
            timerManoBoster = 0;
        }
    }
}

// Opens the boosters panel and stops the match, unless it is over.
void GameManager::OpenPopup() {
    if (gameEnded) return;
    if (lm::Node* panel = Find("panelBoosters")) panel->SetActive(true);
    // The pause is an input of the model, so it must be sent before `tiempoParado` is raised, as
    // the flag is what this test reads. If the screen was already stopped, no second pause enters
    // the record.
    if (!tiempoParado) AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::pausa));
    tiempoParado = true;
    for (int n = 1; n <= 3; ++n)
        if (BotonBooster* c = Caja(n)) c->MostrarMano(false);
    timerManoBoster = 0;
}

void GameManager::ClosePopup() {
    if (lm::Node* panel = Find("panelBoosters")) panel->SetActive(false);
    // Resuming depends on the model's own pause state, so a panel that opened without sending a
    // pause, or before the model existed, sends no stray resume.
    if (modelo && modelo->EnPausa()) AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::reanudar));
    SueltaReloj();
}

// ---- Energy-bar rewards ----

void GameManager::MuestraEnergia(int milesimas) {
    const float nuevo = static_cast<float>(milesimas) / 1000.0f;
    if (barraAmarilla && barraAmarilla->image) {
        // The running animation is dropped first, so that two sequences never drive the bar
        // together and `mostrado` is the level the bar really shows at this moment.
        if (tweenBarra) lm::Tweens::Kill(tweenBarra, false);
        float mostrado = barraAmarilla->image->fillAmount;
        auto& seq = lm::Tweens::NewSequence();
        // A full bar fills in one second and then drops to empty. A value below the one shown
        // means the bar has wrapped: going from 0.7 to 0.2, it is emptied first and then filled to
        // 0.2, rather than seen running backwards.
        if (nuevo >= 1) {
            seq.Append(lm::Tweens::Fill(barraAmarilla, 1, 1.0f))
                .Append(lm::Tweens::Fill(barraAmarilla, 0, 0.01f));
        } else {
            if (mostrado > nuevo) seq.Append(lm::Tweens::Fill(barraAmarilla, 0, 0.01f));
            seq.Append(lm::Tweens::Fill(barraAmarilla, nuevo, 1.0f));
        }
        tweenBarra = seq.Id();
    }
    if (nuevo < 1) return;
    // A full bar: the model's reward follows as its events.
    if (auto* sm = SoundManager::instance) sm->PlayBonusDisponible();
    AnimaEnergiaBoost();
    // The guide starts only while its preference does not exist and the guided tutorial is
    // switched on.
    if (!pref::TutorialSenalarBooster.Exists() && VariablesRemotas::TutorialGuiado())
        TutorialSenalarBooster();
}

void GameManager::AlCambiarBolaDeOro(bool abierta) {
    // The screen opens its view when the booster fires (or its tip closes); the model ends it.
    if (!abierta && bolaDeOroManager) bolaDeOroManager->TerminaBolaDeOro();
}

void GameManager::AlRegalo(int numero, bool regalo) {
    if (numero == 3) EmojiUsuario(Emoji::estrellas);
    if (lm::Trace::Enabled())
        lm::Trace::Emit("match", {{"event", "reward"}, {"n", numero}, {"gift", regalo}});
}

void GameManager::AlCajaGratis(int numBoton) {
    if (BotonBooster* c = Caja(numBoton)) {
        c->MarcaBoosterGratis();
        if (popUpBoosterRegalo) popUpBoosterRegalo->Init(c->tipoBooster);
    }
    pref::misionBoostersGratisDiarios.Add(1);
    EmojiUsuario(Emoji::gafasDeSol);
}

// Shows a gift that affects the rival. Types 2, 3 and 4 take 50, 100 and 150 points through the
// hook, as type 3 gives -50 * (3 - 1) = -100. Type 5 starts the double ball speed, unless it is
// already on.
void GameManager::AlRegaloRival(int tipo) {
    if (popUpBoosterRegalo) popUpBoosterRegalo->InitRegalo(static_cast<PopUpBoosterRegalo::TipoRegalo>(tipo));
    if (tipo >= 2 && tipo <= 4) {
        if (hooks.sumaPuntosRival) hooks.sumaPuntosRival(-50 * (tipo - 1));
    } else if (tipo == 5 && !dobleVelocidadBolas) {
        StartRoutine(DobleVelocidadBolas(), "DobleVelocidadBolas");
    }
}

void GameManager::AnimaEnergiaBoost() {
    if (VariablesRemotas::NuevoGamePlay() || VariablesRemotas::BoostersObligatorios()) return;
    lm::Node* chispa = Find("barra/energiaBoost");
    lm::Node* inicio = Find("barra/inicioEnergiaBoost");
    lm::Node* vacio = Find("zonaBoosters/stack/botonVacio");
    if (!chispa || !inicio || !vacio) return;
    // A spark still in flight is stopped and put back at its start, so a second full bar does not
    // begin from halfway.
    lm::Tweens::KillTarget(chispa);
    chispa->position = inicio->position;
    // The move works in the parent's coordinates, so the target's world position is taken relative
    // to the spark's parent: a target at x 300 under a parent at x 100 gives 200.
    lm::Vec2 destino = vacio->WorldPosition() - chispa->Parent()->WorldPosition();
    auto& seq = lm::Tweens::NewSequence();
    seq.Append(lm::Tweens::Fade(chispa, 1, 0.01f))
        .Append(lm::Tweens::Move(chispa, destino, 0.5f))
        .Append(lm::Tweens::Fade(chispa, 0, 0.3f))
        .Append(lm::Tweens::Move(chispa, inicio->position, 0.01f));
}

// ---- Kind-button stack ----

void GameManager::MuestraKind(lm::Node* boton, TipoBooster tipo) {
    for (TipoBooster t : {TipoBooster::bolaDeOro, TipoBooster::marcaLibre, TipoBooster::doblePuntos,
                          TipoBooster::boosterTiempo}) {
        lm::Node* b = Find(NombreBotonTipo(t));
        if (!b) continue;
        bool arriba = b == boton;
        b->SetActive(arriba);
        b->Button().interactable = arriba;
        if (arriba) {
            b->opacity = 1;
            if (b->image) b->image->color.a = 1;
            b->SetAsLastSibling();
            // In the guided first match the booster on top beckons from the second refresh on.
            bool guia = firstGame && refrescosStack >= 2 &&
                        (tipo == TipoBooster::bolaDeOro || VariablesRemotas::TutorialGuiado());
            // The pulse loops without end and this code runs at every refresh, so a new one starts
            // only when the last is no longer active; otherwise they would pile up on the same
            // scale.
            if (guia && !lm::Tweens::IsActive(tweenGuiaStack)) {
                b->scale = {1, 1};
                tweenGuiaStack = lm::Tweens::Scale(b, 1.12f, 0.6f).SetLoops(-1, lm::LoopType::Yoyo).Id();
            }
        } else if (b->scale.x != 1) {
            // A button that loses the top place drops its pulse and returns to full size, or it
            // would come back later at whatever scale it had reached.
            lm::Tweens::KillTarget(b);
            b->scale = {1, 1};
        }
    }
    if (lm::Node* vacio = Find("zonaBoosters/stack/botonVacio")) vacio->SetActive(false);
}

void GameManager::EstadoBotonBolaDeOro() {
    MuestraKind(Find(NombreBotonTipo(TipoBooster::bolaDeOro)), TipoBooster::bolaDeOro);
}
void GameManager::EstadoBotonMarcaLibre() {
    MuestraKind(Find(NombreBotonTipo(TipoBooster::marcaLibre)), TipoBooster::marcaLibre);
}
void GameManager::EstadoBotonDoblePuntos() {
    MuestraKind(Find(NombreBotonTipo(TipoBooster::doblePuntos)), TipoBooster::doblePuntos);
}
void GameManager::EstadoBotonBoosterTiempo() {
    MuestraKind(Find(NombreBotonTipo(TipoBooster::boosterTiempo)), TipoBooster::boosterTiempo);
}

void GameManager::ActivaUltimoBotonDeBooster() {
    if (modelo) MuestraPila(*modelo);
}

// Draws the stack from the model's list, whose front is the booster on top. The list is only read:
// firing and removing are the model's work. Each call counts as a refresh, an empty stack
// included, and the guide in `MuestraKind` waits for the second.
void GameManager::MuestraPila(const partida::Partida& p) {
    const std::vector<TipoBooster>& pila = p.Pila();
    ++refrescosStack;
    // The stack is full at 3 boosters with one card in play and at 4 with two or three; the "full"
    // label shows only at exactly that size.
    size_t lleno = CartonesEnJuego() == 1 ? 3 : 4;
    if (lm::Node* etiqueta = Find("zonaBoosters/stack/etiquetaLleno")) {
        if (pila.size() != lleno)
            lm::Tweens::Fade(etiqueta, 0, 1.0f);
        else
            lm::Tweens::Fade(etiqueta, 1, 0.3f);
    }
    lm::Node* boton = Find("zonaBoosters/stack/botonBoosters");
    if (pila.empty()) {
        for (TipoBooster t : {TipoBooster::bolaDeOro, TipoBooster::marcaLibre, TipoBooster::doblePuntos,
                              TipoBooster::boosterTiempo})
            if (lm::Node* b = Find(NombreBotonTipo(t))) b->SetActive(false);
        if (lm::Node* vacio = Find("zonaBoosters/stack/botonVacio")) vacio->SetActive(true);
        if (boton) lm::Tweens::Fade(boton, 0.5f, 1.0f);
        return;
    }
    if (boton) {
        // An earlier punch is ended and the scale reset before the new one, so that repeated
        // refreshes do not leave the button slightly off size.
        lm::Tweens::KillTarget(boton, true);
        boton->scale = {1, 1};
        lm::Tweens::Fade(boton, 1, 1.0f);
        lm::Tweens::PunchScale(boton, {0.05f, 0.05f}, 2.0f);
    }
    switch (pila.front()) {
        case TipoBooster::bolaDeOro:
            EstadoBotonBolaDeOro();
            break;
        case TipoBooster::marcaLibre:
            EstadoBotonMarcaLibre();
            break;
        case TipoBooster::doblePuntos:
            EstadoBotonDoblePuntos();
            break;
        case TipoBooster::boosterTiempo:
            EstadoBotonBoosterTiempo();
            break;
    }
    const char* fichas[3] = {"zonaBoosters/stack/fichaDebajo", "zonaBoosters/stack/fichadebajo1",
                             "zonaBoosters/stack/fichadebajo2"};
    static constexpr const char* kIconos[4] = {"\xE2\x97\x8F", "\xE2\x9C\x93", "x2", "+10"};
    size_t n = pila.size();
    // The top button and three chips can show four boosters at most; with a longer list the chips
    // are left as they were.
    if (n > 4) return;
    for (size_t i = 0; i < 3; ++i) {
        lm::Node* f = Find(fichas[i]);
        if (!f) continue;
        // Chip `i` shows entry `i + 1`, since entry 0 is the button on top. With three boosters,
        // chips 0 and 1 show entries 1 and 2, and chip 2 fades out because 3 < 3 fails. The test
        // also guards the index into `pila` below.
        bool enUso = n >= 2 && i + 1 < n;
        if (enUso)
            if (lm::Node* icono = f->Child("icono")) icono->SetText(kIconos[static_cast<int>(pila[i + 1])]);
        lm::Tweens::Fade(f, enUso ? 1.0f : 0.0f, 0.3f).SetDelay(1.0f);
    }
}

// Sends a press on the stack to the model. While the model gives a reason against it, nothing is
// sent and the record stays as it was. The effect arrives later through `AlDispararBooster`.
void GameManager::DispararBoosterActivo() {
    if (gameEnded || !modelo || modelo->MotivoPila()) return;
    AplicaEntrada(partida::Entrada::De(partida::TipoEntrada::pila));
}

// Single entry for a booster the model has fired: `a` is the code, `b` the box, `acierto` whether
// it was free, and `c` where it came from.
void GameManager::AlDispararBooster(const partida::Evento& e) {
    const int codigo = e.a, numBoton = e.b;
    const bool gratis = e.acierto;
    switch (e.c) {
        case 0:  // a box that fires at once
            DisparaCaja(codigo);
            TrazaBooster(codigo, numBoton, "box", gratis);
            break;
        case 1:  // the use window
            AlUsarVentana(codigo, numBoton, gratis);
            break;
        default:  // the stack
            TrazaBooster(codigo, 0, "stack", true);
            // Stack codes count from 1 and kinds from 0, so code 2 becomes value 1.
            DispararBooster(static_cast<TipoBooster>(codigo - 1));
            break;
    }
}

// Starts the view of a box that skips the use window and reports it to analytics. Code 9 has no
// view of its own here, and codes without a case do nothing.
void GameManager::DisparaCaja(int codigo) {
    auto* za = ZebAnalytics::instance;
    switch (codigo) {
        case 5:
            BoosterTiempoEpico();
            if (za) za->TiempoEpico_metrica(1);
            break;
        case 7:
            BolaDeOroDoble();
            if (za) za->BoladeOrox2_metrica(1);
            break;
        case 8:
            TriplePuntos();
            if (za) za->TriplePuntos_metrica(1);
            break;
        case 9:  // its recharge comes as the model's energy events
            if (za) za->RecargaAutomatica_metrica(1);
            break;
        default:
            break;
    }
}

void GameManager::DispararBooster(TipoBooster tipo) {
    switch (tipo) {
        case TipoBooster::bolaDeOro:
            BolaDeOro();
            break;
        case TipoBooster::marcaLibre:
            MarcaLibre();
            break;
        case TipoBooster::doblePuntos:
            DoblePuntos();
            break;
        case TipoBooster::boosterTiempo:
            BoosterTiempo();
            break;
    }
}

// ---- Effects ----

void GameManager::OcultaBotonTipo(TipoBooster tipo) {
    if (lm::Node* b = Find(NombreBotonTipo(tipo))) {
        b->Button().interactable = false;
        // Ending the button's animations also ends the guide's pulse, which lets `MuestraKind`
        // start a fresh one the next time a booster comes to the top.
        lm::Tweens::KillTarget(b, true);
        b->SetActive(false);
    }
    if (lm::Node* boton = Find("zonaBoosters/stack/botonBoosters")) lm::Tweens::KillTarget(boton, true);
    if (lm::Node* chispa = Find("barra/energiaBoost")) {
        // The spark's sequence is killed before its opacity is set, or the rest of the sequence
        // would show it again.
        lm::Tweens::KillTarget(chispa);
        chispa->opacity = 0;
    }
}

void GameManager::BolaDeOro() {
    if (gameEnded) return;
    // True when the first-use tip opened. The golden ball's own view is then held back, so that
    // the two are not on screen together.
    const bool aviso = ActivaTutorialBolaDeOro();
    tiempoParado = true;
    if (auto* sm = SoundManager::instance) sm->PlayBoladeOro();
    if (bolaDeOroManager && !aviso) bolaDeOroManager->Init();
    OcultaBotonTipo(TipoBooster::bolaDeOro);
}

// The double golden ball comes from a box, not from the stack, so there is no kind button to hide,
// and it opens its view without a tip.
void GameManager::BolaDeOroDoble() {
    if (gameEnded) return;
    tiempoParado = true;
    if (auto* sm = SoundManager::instance) sm->PlayBoladeOro();
    if (bolaDeOroManager) bolaDeOroManager->Init();
}

// Opens the free daub: the clock stops, the balls are hidden and its group fades in.
// `QuitarMarcaLibre` undoes all three, so both need to change together.
void GameManager::MarcaLibre() {
    if (gameEnded) return;
    tiempoParado = true;
    ActivaTutorialMarcaLibre();
    if (auto* sm = SoundManager::instance) sm->PlayMarcaLibre();
    OcultaBotonTipo(TipoBooster::marcaLibre);
    MostrarOcultarBolas(false);
    if (lm::Node* grupo = Find("marcaLibre")) {
        grupo->SetActive(true);
        lm::Tweens::Fade(grupo, 1, 0.3f);
    }
    if (pref::PrimeraVezMarcaLibre.Get() > 1) {
        // Any earlier countdown is stopped first, so that two routines do not write to the same
        // text. With the preference at 1 or below no countdown is started here.
        marcaLibreRutina.Stop();
        marcaLibreRutina = StartRoutine(CuentaAtrasMarcaLibre(), "CuentaAtrasMarcaLibre");
    }
    // With every cell daubed the model ends it at once rather than hold the clock.
    if (!MarcaLibreActiva()) QuitarMarcaLibre();
}

lm::Routine GameManager::CuentaAtrasMarcaLibre() {
    lm::Node* texto = Find("marcaLibre/texto");
    if (texto) texto->SetText("10");
    for (;;) {
        co_await lm::NextFrame();
        // This test also covers a missing model, so it has to come before `modelo` is read on the
        // next line.
        if (!MarcaLibreActiva()) co_return;  // the model ended it: `QuitarMarcaLibre` hides it
        const float resto = modelo->RestanteMarcaLibre();
        // The cast drops the fraction, so 9.7 seconds left shows 9, and the lower limit keeps a
        // time just run out from showing below 0.
        if (texto) texto->SetText(std::to_string(std::max(0, static_cast<int>(resto))));
        if (resto < 0) {
            // The first time it runs out the free daub waits for the player's tap.
            pref::mostrarGato.Set(1);
            co_return;
        }
    }
}

void GameManager::QuitarMarcaLibre() {
    SueltaReloj();
    marcaLibreRutina.Stop();
    if (lm::Node* grupo = Find("marcaLibre")) {
        // The fade-in may still be running; it is killed before the opacity is cleared, as it
        // would otherwise go on raising it.
        lm::Tweens::KillTarget(grupo);
        grupo->opacity = 0;
        grupo->SetActive(false);
    }
    MostrarOcultarBolas(true);
}

float GameManager::RestanteMultiplicador(bool triple) const {
    if (!modelo) return 0;
    return triple ? modelo->RestanteTriplePuntos() : modelo->RestanteDoblePuntos();
}

lm::Routine GameManager::CuentaAtrasMultiplicador(bool triple, lm::Node* grupo, lm::Node* texto) {
    // The model runs the multiplier; its countdown text shows the whole seconds it has left.
    if (texto) texto->SetText("10");
    // The remaining time is read from the model on each pass, so time added to the multiplier
    // shows without restarting the routine. With no model it reads 0 and the loop ends.
    while (RestanteMultiplicador(triple) > 0) {
        co_await lm::NextFrame();
        if (texto)
            texto->SetText(std::to_string(std::max(0, static_cast<int>(RestanteMultiplicador(triple)))));
    }
    if (texto) texto->SetText("0");
    if (grupo) lm::Tweens::Fade(grupo, 0, 0.3f);
}

void GameManager::MuestraMultiplicador(bool triple) {
    lm::Node* grupo = Find("doblePuntosGroup");
    if (lm::Node* etiqueta = Find("doblePuntosGroup/etiquetaMultiplicadorDePuntos"))
        etiqueta->SetText(triple ? "X3" : "X2");
    lm::RoutineHandle& rutina = triple ? rutinaTriplePuntos : rutinaDoblePuntos;
    // A countdown already running is left alone, since it follows the model's time by itself; a
    // second one would write the same text and fade the group again.
    if (!rutina.Running())
        rutina = StartRoutine(CuentaAtrasMultiplicador(triple, grupo, Find("doblePuntosGroup/texto")),
                              triple ? "CuentaAtrasTriplePuntos" : "CuentaAtrasDoblePuntos");
    if (auto* sm = SoundManager::instance) sm->PlayDoblePuntos();
    if (grupo) {
        grupo->SetActive(true);
        lm::Tweens::Fade(grupo, 1, 0.3f);
    }
}

void GameManager::DoblePuntos() {
    if (gameEnded) return;
    // Double points give way to a running triple: only the message shows, and the countdown and
    // the stack button stay as they are.
    if (TriplePuntosActivo()) {
        LanzaMensajeMarca(Traduce("yaTienesMultiplicador"), false);
        return;
    }
    ActivaTutorialX2();
    MuestraMultiplicador(false);
    OcultaBotonTipo(TipoBooster::doblePuntos);
}

void GameManager::TriplePuntos() {
    if (gameEnded) return;
    MuestraMultiplicador(true);
}

// Shows the added time only; the seconds themselves belong to the model's clock. Nothing is shown
// when the model no longer admits time.
void GameManager::BoosterTiempo() {
    if (gameEnded || !modelo->AdmiteTiempo()) return;
    ActivaTutorialTiempo();
    OcultaBotonTipo(TipoBooster::boosterTiempo);
    LanzaMensajeMarca("+10 " + Traduce("segundos"), false);
    if (auto* sm = SoundManager::instance) sm->PlaySumaTiempo();
}

// The 15-second version fires straight from a box, so it has neither a tip to open nor a stack
// button to hide.
void GameManager::BoosterTiempoEpico() {
    if (gameEnded || !modelo->AdmiteTiempo()) return;
    LanzaMensajeMarca("+15 " + Traduce("segundos"), false);
    if (auto* sm = SoundManager::instance) sm->PlaySumaTiempo();
}
