/*
 * Binds the map's nodes by name, paints them from a computed state and runs the unlock of a
 * casino. Open must come before Start, since Start and the button handlers use the node pointers
 * and island number that Open stores. EstablecePantallaIslaTemp turns the stored progress into an
 * EstadoIsla, kept in a member that the hand and first-view steps then read. An unlock goes from
 * the tap through a coin check, the lock animation and a timed wait to the purchase call and the
 * popup; DesbloqueaCasinoCB later repaints the map. Virtual hooks along that path let the animated
 * map add its own steps.
 */
#include "progression/IslaManager.h"

#include <algorithm>
#include <string>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "progression/HomeIslandManager.h"
#include "progression/PantallaPendiente.h"
#include "services/I18NDictionary.h"
#include "services/SoundManager.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAnalytics.h"

namespace {

// Takes a pointer to a SoundManager method, so the null check on the instance is written once for
// the button sounds.
void Sonido(void (SoundManager::*efecto)()) {
    if (SoundManager::instance) (SoundManager::instance->*efecto)();
}

ZebAnalytics* Analytics() {
    return ZebAnalytics::instance;
}

}  // namespace

std::string IslaManager::TextoEnhorabuena(int numCasino) {
    const std::string numero = std::to_string(numCasino);
    std::string texto;
    // Works byte by byte: with number 12, "a $ b $" becomes "a 12 b 12". In UTF-8 text the "$"
    // byte never occurs inside a longer character, so accented letters pass through whole.
    for (char c : I18NDictionary::GetText("enhorabuenaCasino")) {
        if (c == '$')
            texto += numero;
        else
            texto += c;
    }
    return texto;
}

namespace {}  // namespace

IslaManager::~IslaManager() {}

// The rfind calls with position 0 are prefix tests, so "Isla3_3D" gives 3, while "Isla1", an empty
// name or anything else falls through to 1.
int IslaManager::IslaDeEscena(const std::string& escena) {
    if (escena.rfind("Isla2", 0) == 0) return 2;
    if (escena.rfind("Isla3", 0) == 0) return 3;
    return 1;
}

void IslaManager::Open() {
    // The island number has to be set before BindButtons runs, because it decides which global
    // casino number each button carries.
    isla = IslaDeEscena(GetScene() ? GetScene()->Name() : "");
    islaname = "Isla" + std::to_string(isla);
    for (int i = 0; i < 5; ++i) {
        const std::string p = std::to_string(i + 1);
        casinoButton[i] = Nodo("casinoButton" + p);
        candado[i] = Nodo("candado" + p);
        niebla[i] = Nodo("niebla" + p);
        costeText[i] = Nodo("costePill" + p + "/coste" + p + "Text");
    }
    for (int i = 0; i < 6; ++i)
        nube[i] = Nodo("nube" + std::to_string(i + 1));
    mano = Nodo("mano");
    Handposition = Nodo("Handposition");
    PopUpNoTienesCoins = Nodo("PopUpNoTienesCoins");
    ocultaCasinos = Nodo("ocultaCasinos");
    focusCasino = Nodo("focusCasino");
    BindButtons();
}

// Buttons and locks are found by position 1..5, popups by global casino number: on island 2,
// position 3 is casino 8 and its popup is "PopUpCasino8". Each handler captures that number by
// value, as the loop variable is gone by the time of a tap. Nodes that were not found are skipped.
void IslaManager::BindButtons() {
    for (int p = 1; p <= 5; ++p) {
        const int n = NumeroCasino(isla, p);
        if (casinoButton[p - 1]) casinoButton[p - 1]->Button().onClick = [this, n] { EntraAPartida(n); };
        if (candado[p - 1]) candado[p - 1]->Button().onClick = [this, n] { DesbloqueaCasino(n); };
        if (lm::Node* cerrar = Nodo("PopUpCasino" + std::to_string(n) + "/cerrar"))
            cerrar->Button().onClick = [this, n] {
                Sonido(&SoundManager::PlayButton);
                Mostrar("PopUpCasino" + std::to_string(n), false);
            };
    }
    if (PopUpNoTienesCoins) {
        if (lm::Node* b = PopUpNoTienesCoins->Find("panel/cerrar"))
            b->Button().onClick = [this] { CerrarPopUpNoTienesCoins(); };
        if (lm::Node* b = PopUpNoTienesCoins->Find("panel/tiendaButton"))
            b->Button().onClick = [this] { IrALaTienda(); };
    }
}

// The casino states are applied before the guided focus, so when both place the hand, the focus
// has the last word.
void IslaManager::Start() {
    if (SoundManager::instance) SoundManager::instance->PlayPrincipalIslandMusic();
    EscribeCostes();
    EstablecePantallaIslaTemp();
    Services* s = Services::instance;
    if (s && s->Flags().firstSession && casinoButton[0]) {
        atencionPrimerCasino = true;
        // A loop count of -1 with Yoyo keeps the first casino swelling to 1.08 and back until the
        // tween is killed or the scene goes.
        lm::Tweens::Scale(casinoButton[0], 1.08f, 0.6f)
            .SetEase(lm::Ease::InOutSine)
            .SetLoops(-1, lm::LoopType::Yoyo);
    }
    // The plain maps apply the focus at start on "Isla1" alone, whereas the animated ones try it
    // on whichever island is open.
    if (!Animada() && GetScene() && GetScene()->Name() == "Isla1") {
        AplicaFocus();
        if (s && s->Flags().nuevoRegistro && !pref::first_game.Exists() && ocultaCasinos)
            ocultaCasinos->SetActive(true);
    } else if (Animada()) {
        AplicaFocus();
    }
}

void IslaManager::EscribeCostes() {
    Services* s = Services::instance;
    for (int p = 1; p <= 5; ++p) {
        if (isla == 1 && p == 1) continue;  // casino 1 is always open
        if (costeText[p - 1] && s)
            costeText[p - 1]->SetText(std::to_string(s->GetUnlockCoins(NumeroCasino(isla, p))));
    }
}

// Runs its effect once: the preference written at the end makes later calls return at the first
// check. It also needs the remote tutorial switch, the services and their focusOnCasino flag. The
// preference is written even if the hand or its markers were not found.
void IslaManager::AplicaFocus() {
    Services* s = Services::instance;
    if (!VariablesRemotas::TutorialGuiado() || pref::focusOnCasino.Exists() || !s ||
        !s->Flags().focusOnCasino)
        return;
    if (focusCasino) focusCasino->SetActive(true);
    manoAnimacionIsla = true;
    if (mano && Handposition && !Handposition->Children().empty()) {
        mano->SetActive(true);
        mano->rotation = 0;
        mano->scale = {1, 1};
        // A marker's position is relative to Handposition, so the parent's own position is added
        // to place the hand, which is not its child.
        mano->position = Handposition->Children()[0]->position + Handposition->position;
        // Any earlier loop on the hand is stopped first; two MoveY loops would otherwise fight
        // over its height.
        lm::Tweens::KillTarget(mano);
        lm::Tweens::MoveY(mano, mano->position.y - 30, 0.5f)
            .SetEase(lm::Ease::InOutSine)
            .SetLoops(-1, lm::LoopType::Yoyo);
    }
    pref::focusOnCasino.Set(1);
}

// The position must be 1..5, as it indexes the array unchecked. A missing button or a missing
// "abierto" child counts as not open.
bool IslaManager::MuestraAbierto(int posicion) const {
    lm::Node* b = casinoButton[posicion - 1];
    lm::Node* abierto = b ? b->Child("abierto") : nullptr;
    return abierto && abierto->ActiveSelf();
}

void IslaManager::Mostrar(const std::string& ruta, bool visible) const {
    if (lm::Node* n = Nodo(ruta)) n->SetActive(visible);
}

void IslaManager::EstablecePantallaIslaTemp() {
    Services* s = Services::instance;
    // Without services the progress counts as 0, the same value passed on for a map with nothing
    // recorded.
    const int u = s ? s->GetUltimoCasinoDesbloquedado() : 0;
    estado = EstadoIsla::Calcula(isla, u, s && s->Flags().focusOnCasino, Animada());
    // The new state is already stored at this point, but the nodes, the hand and the first-view
    // step are left as they were.
    if (estado.sinCambios) return;
    for (int p = 1; p <= 5; ++p)
        ApplyCasino(p, estado.casinos[p - 1]);
    for (lm::Node* n : nube)
        if (n) n->SetActive(estado.nubes);
    ColocaMano();
    PrimeraVista();
}

void IslaManager::ApplyCasino(int posicion, const EstadoCasinoIsla& c) {
    if (lm::Node* b = casinoButton[posicion - 1]) {
        b->Button().interactable = c.interactivo;
        // "abierto" and "apagado" get opposite values, so exactly one of the two sprites is
        // switched on when both exist.
        if (lm::Node* a = b->Child("abierto")) a->SetActive(c.abierto);
        if (lm::Node* a = b->Child("apagado")) a->SetActive(!c.abierto);
    }
    if (lm::Node* l = candado[posicion - 1]) l->SetActive(c.candado);
    if (lm::Node* f = niebla[posicion - 1]) f->SetActive(c.niebla);
    // A cost shows only where it still matters: on the lock to tap and the casinos behind it.
    if (lm::Node* pill = Nodo("costePill" + std::to_string(posicion)))
        pill->SetActive(!(isla == 1 && posicion == 1) && !c.abierto);
    if (lm::Node* barra = Nodo("progressBarCasino" + std::to_string(posicion))) barra->SetActive(!c.abierto);
}

// Moves the hand only when the state asks for it. A marker index that is negative or past the last
// child keeps the current position, while turn, visibility and animation flag are still applied.
void IslaManager::ColocaMano() {
    if (!mano || !estado.manoMovida) return;
    lm::Tweens::KillTarget(mano);
    if (estado.marcador >= 0 && Handposition &&
        estado.marcador < static_cast<int>(Handposition->Children().size()))
        mano->position = Handposition->Children()[estado.marcador]->position + Handposition->position;
    // Turned about the vertical axis: a half turn mirrors the hand.
    mano->scale = {estado.giroY == 180 ? -1.f : 1.f, 1};
    // Rotation and scale are both assigned outright, so nothing remains of the pose from an
    // earlier state.
    mano->rotation = estado.giroZ;
    mano->SetActive(estado.manoVisible);
    manoAnimacionIsla = estado.manoVisible;
    if (estado.manoVisible)
        lm::Tweens::MoveY(mano, mano->position.y - 30, 0.5f)
            .SetEase(lm::Ease::InOutSine)
            .SetLoops(-1, lm::LoopType::Yoyo);
}

// Plays the arrival effects once for each latest casino, using a preference indexed by its number.
// If casino 7 is the latest, entry 7 is set on the first pass and later repaints return early.
void IslaManager::PrimeraVista() {
    if (!estado.miraPrimeraVez) return;
    const int u = estado.ultimoCasino;
    if (pref::primeraVezCasino.Get(u) != 0) return;
    pref::primeraVezCasino.Set(u, 1);
    if (estado.mandaIslaPrimeraVez && Analytics()) Analytics()->MandaIsla("2");
    if (estado.posicionPrimeraVez > 0)
        AnimaDesbloqueoBoton(estado.posicionPrimeraVez, estado.parametroCasino);
}

// Positions outside 1..5 are ignored. A parameter of 0 keeps the value stored before, and the play
// counter goes up even when the button node is missing.
void IslaManager::AnimaDesbloqueoBoton(int posicion, int parametro) {
    if (posicion < 1 || posicion > 5) return;
    if (parametro) parametroCasino[posicion - 1] = parametro;
    ++animacionesDesbloqueo[posicion - 1];
    if (lm::Node* b = casinoButton[posicion - 1]) {
        lm::Tweens::PunchScale(b, {0.35f, 0.35f}, 0.9f, 6);
        if (lm::Node* brillo = Nodo("candado" + std::to_string(posicion) + "/brillo"))
            if (brillo->particles) brillo->particles->Emit(30);
    }
}

// The chosen casino is written to the preferences before the next screen is requested, so that
// screen can already read it.
void IslaManager::EntraAPartida(int casino) {
    Sonido(&SoundManager::PlayDing);
    pref::casinoElegido.Set(casino);
    screens::Load(screens::kModalidad);
    if (Analytics()) {
        Analytics()->ClickCasino(casino);
        Analytics()->level_X(std::to_string(casino));
    }
}

void IslaManager::IrALaTienda() {
    Sonido(&SoundManager::PlayButton);
    PantallaPendiente::Abrir(screens::kTienda);
}

void IslaManager::CerrarPopUpNoTienesCoins() {
    Sonido(&SoundManager::PlayButton);
    if (PopUpNoTienesCoins) PopUpNoTienesCoins->SetActive(false);
}

void IslaManager::DesbloqueaCasino(int numCasino) {
    Services* s = Services::instance;
    // This hook runs before the coin check, so the animated map counts taps that end in the "not
    // enough coins" popup too.
    AlPulsarDesbloqueo(numCasino);
    if (!s) return;
    // Having exactly the cost is enough: with a cost of 500, 499 coins open the popup and 500 go
    // on to the unlock.
    if (s->Wallet().userCoins < s->GetUnlockCoins(numCasino)) {
        if (PopUpNoTienesCoins) PopUpNoTienesCoins->SetActive(true);
        Sonido(&SoundManager::PlayButton);
        return;
    }
    AbreCandado(numCasino);
    // The hook must run before the wait starts, because the animated map stores the casino number
    // here for its later popup steps.
    AlEmpezarDesbloqueo(numCasino);
    ++desbloqueosEnCurso;
    StartRoutine(EsperaDesbloqueo(numCasino), "DesbloqueaCasino");
}

void IslaManager::AbreCandado(int numCasino) {
    // Turns a global number into a position on its island: casino 8 gives (8 - 1) % 5 + 1 = 3, and
    // casino 5 gives 5 rather than 0.
    const int posicion = (numCasino - 1) % 5 + 1;
    if (numCasino == 1) {
        AnimaDesbloqueoBoton(1, 0);
        return;
    }
    lm::Node* l = candado[posicion - 1];
    if (!l) return;
    // The lock stops taking taps at once, so a second tap during the wait cannot start another
    // unlock.
    l->Button().interactable = false;
    lm::Tweens::ShakeRotation(l, 1.2f, 18, 12);
    lm::Tweens::Scale(l, 1.3f, 2.4f).SetEase(lm::Ease::InBack);
    // The arch starts at 2.2 s and takes 0.4 s, ending at 2.6 s, inside the 3 s that
    // EsperaDesbloqueo waits. Lengthening these times means lengthening that wait.
    if (lm::Node* arco = l->Child("arco"))
        lm::Tweens::MoveY(arco, arco->position.y - 40, 0.4f).SetDelay(2.2f);
    if (lm::Node* brillo = l->Child("brillo"))
        if (brillo->particles) brillo->particles->Emit(40);
}

// Waits for the lock animation, then makes the purchase call and shows the popup straight after,
// without waiting for the reply. The repaint of the map is left to DesbloqueaCasinoCB.
lm::Routine IslaManager::EsperaDesbloqueo(int numCasino) {
    co_await lm::WaitSeconds(3.0f);
    --desbloqueosEnCurso;
    if (Services::instance) Services::instance->CompraCasino(numCasino);
    TrasAbrirCandado(numCasino);
}

// The plain version fills in the text before showing the popup; the animated map replaces this
// step altogether.
void IslaManager::TrasAbrirCandado(int numCasino) {
    const std::string popup = "PopUpCasino" + std::to_string(numCasino);
    if (lm::Node* texto = Nodo(popup + "/enhorabuenaText")) {
        texto->SetText(TextoEnhorabuena(numCasino));
    }
    Mostrar(popup, true);
}

void IslaManager::DesbloqueaCasinoCB() {
    Sonido(&SoundManager::PlayCandadoRoto);
    // Recomputes the map from the stored progress, which is why this callback has to come after
    // the reply has been stored.
    EstablecePantallaIslaTemp();
    if (auto* home = lm::SceneManager::Get().FindController<HomeIslandManager>()) home->SetUserData();
    if (Analytics()) Analytics()->levelUp();
}
