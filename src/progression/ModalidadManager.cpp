/*
 * Runs the card-choice screen, from picking a card count to waiting for a match and showing the
 * mode entry. Open finds nodes and binds taps; Start reads the casino's items and fills the costs
 * and prizes. ElegirCartones stores the count, asks Services for a match and starts a timed wait,
 * which ends either in GetMatchCallback or with the choice offered again. The visibility of
 * cartonesObject, loadingObject and modalidadObject serves as the screen's state, and numCartones
 * decides which layout is used.
 */
#include "progression/ModalidadManager.h"

#include <algorithm>
#include <string>

#include "backend/PreferenceKeys.h"
#include "backend/ReplyJson.h"
#include "backend/Services.h"
#include "platform/Log.h"
#include "progression/Modalidad.h"
#include "progression/PantallaPendiente.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAnalytics.h"

namespace {

using pantalla::Boton;
using pantalla::Interactivo;
using pantalla::Mostrar;

// Entry 0 holds the cost for one card, entry 1 for two, and so on. A negative index is read as 0,
// and a field without a usable integer gives "0".
std::string Coste(const lm::Json& items, int indice) {
    const lm::Json& v =
        reply::Field(reply::At(items, static_cast<size_t>(std::max(indice, 0))), "coins_to_play");
    return std::to_string(reply::IntOr(v, 0));
}

std::string Premio(const lm::Json& items, int indice, const char* campo) {
    return std::to_string(
        reply::IntOr(reply::Field(reply::At(items, static_cast<size_t>(std::max(indice, 0))), campo), 0));
}

}  // namespace

ModalidadManager::~ModalidadManager() {}

// clamp needs its upper bound to be at least the lower one, so zero offers are handled first. A
// stored 3 with 2 offered gives 2; a stored 0 gives 1.
int ModalidadManager::CartonesDelPremio(int guardado, int ofrecidos) {
    if (ofrecidos <= 0) return 1;
    return std::clamp(guardado, 1, ofrecidos);
}

void ModalidadManager::Open() {
    cartonesObject = Find("cartonesObject");
    modalidadObject = Find("modalidadObject");
    loadingObject = Find("loadingObject");
    flechaAtras = Find("flechaAtras");
    // k is captured by value, so each pair of buttons keeps its own card count, while the arrays
    // are filled at k - 1.
    for (int k = 1; k <= 3; ++k) {
        const std::string sk = std::to_string(k);
        carton[k - 1] = Find("cartonesObject/carton" + sk);
        botonCarton[k - 1] = Find("cartonesObject/carton" + sk + "/botonCarton" + sk);
        cartonBoton[k - 1] = Find("cartonesObject/carton" + sk + "/cartonBoton" + sk);
        coste[k - 1] = Find("cartonesObject/carton" + sk + "/cartonBoton" + sk + "/coste" + sk);
        for (lm::Node* b : {botonCarton[k - 1], cartonBoton[k - 1]})
            if (b) b->Button().onClick = [this, k] { ElegirCartones(k); };
    }
    cartonUnico = Find("cartonesObject/cartonUnico");
    botonCartonUnico = Find("cartonesObject/cartonUnico/botonCartonUnico");
    cartonUnicoBoton = Find("cartonesObject/cartonUnico/cartonUnicoBoton");
    costeUnico = Find("cartonesObject/cartonUnico/cartonUnicoBoton/costeUnico");
    // The single-card layout has its own buttons, and these choose a count of 1.
    for (lm::Node* b : {botonCartonUnico, cartonUnicoBoton})
        if (b) b->Button().onClick = [this] { ElegirCartones(1); };
    sinCartones = Find("cartonesObject/sinCartones");
    coinsUsuario = Find("barra/coinsUsuarioPill/coinsUsuario");
    gemasUsuario = Find("barra/gemasUsuarioPill/gemasUsuario");
    usosBooster = Find("barra/usosBoosterPill/usosBooster");
    copasUsuario = Find("barra/copasUsuarioPill/copasUsuario");
    startTutorial = Find("startTutorial");
    tutorial1 = Find("tutorial1");
    tutorialBoosters = Find("tutorialBoosters");
    for (lm::Node* t : {startTutorial, tutorial1, tutorialBoosters})
        if (lm::Node* b = t ? t->Find("panel/entendido") : nullptr)
            b->Button().onClick = [this, t] { CierraTutorial(t); };
    if (flechaAtras) flechaAtras->Button().onClick = [this] { VolverAHome(); };
    if (lm::Node* b = Find("barra/rankingButton")) b->Button().onClick = [this] { EnterRanking(); };
    if (lm::Node* b = Find("barra/tiendaButton")) b->Button().onClick = [this] { IrATienda(); };
    // Sorts the entries by node name. The others keep the order in which they were added, so
    // modalidades[0] is the first entry of the mode panel.
    if (GetScene())
        for (auto& c : GetScene()->Controllers())
            if (auto* m = dynamic_cast<Modalidad*>(c.get())) {
                if (m->Entrada() && m->Entrada()->name == "modalidadUnica")
                    modalidadUnica = m;
                else
                    modalidades.push_back(m);
            }
    casino = pref::casinoElegido.Get();
}

const lm::Json& ModalidadManager::Items() const {
    // Static because the method returns a reference, which must stay valid after the call. Without
    // Services the casino then looks like one with no items.
    static const lm::Json vacio = lm::Json::array();
    return Services::instance ? Services::instance->GetMatchConfig(casino) : vacio;
}

// The order of the steps matters: PreparaCartones sets numCartones, PreparaModalidades uses it to
// write the costs, and CompruebaAsequibles reads those costs back from the labels.
void ModalidadManager::Start() {
    // The screen may have been built in the background before the casino was chosen.
    if (lm::Node* titulo = Find("casinoTitulo"))
        titulo->SetText(I18NDictionary::GetText("casino") + " " + std::to_string(casino));
    PreparaCartones();
    BarraMonedas();
    PreparaModalidades();
    // While TutorialInicio is 0 or less the player gets no way back from this screen.
    if (pref::TutorialInicio.Get() <= 0) Mostrar(flechaAtras, false);
    CompruebaAsequibles();
}

void ModalidadManager::PreparaCartones() {
    numCartones = static_cast<int>(Items().size());
    if (numCartones > 3) {
        lm::Log::Warning("Modalidad: casino ", casino, " offers ", numCartones,
                         " card counts; three are shown");
        // There are only three card slots, and numCartones decides which of them get a cost, so it
        // must not exceed 3.
        numCartones = 3;
    }
    Mostrar(cartonUnico, false);
    Mostrar(sinCartones, false);
    if (numCartones == 2) {
        Mostrar(carton[2], false);
        if (pref::Tutorial2Cartones.Get() <= 0) {
            // Stored as soon as the window is shown, so it appears once even if the player leaves
            // without closing it.
            pref::Tutorial2Cartones.Set(1);
            Mostrar(tutorial1, true);
        }
    } else if (numCartones == 1) {
        for (lm::Node* c : carton)
            Mostrar(c, false);
        Mostrar(cartonUnico, true);
        // With nothing to choose, the match is requested at once. This hides cartonesObject behind
        // the spinner, and GetMatchCallback brings it back with the single mode entry inside.
        ElegirCartones(1);
        if (!pref::TutorialInicio.Exists()) Mostrar(startTutorial, true);
    } else if (numCartones == 0) {
        // A casino without match configuration cannot be played: say so instead of offering cards.
        lm::Log::Error("Modalidad: casino ", casino, " has no match_config_items");
        for (lm::Node* c : carton)
            Mostrar(c, false);
        Mostrar(sinCartones, true);
    }
    if (pref::TutorialBoosters.Get() <= 0 && casino == 3 && !VariablesRemotas::BoostersObligatorios()) {
        pref::TutorialBoosters.Set(1);
        Mostrar(tutorialBoosters, true);
    }
}

void ModalidadManager::BarraMonedas() {
    Services* s = Services::instance;
    if (!s) return;
    if (gemasUsuario) gemasUsuario->SetText(std::to_string(s->Wallet().usergems));
    if (usosBooster) usosBooster->SetText(std::to_string(s->Boosters().usosBooster));
    // Runs after the gem text above and writes it again, this time with negative amounts shown as
    // 0.
    UpdateCoins();
    s->GetRanking(true);
    if (copasUsuario) copasUsuario->SetText(s->Ranking().copasRanking);
    if (s->Wallet().userCoins <= 0 && ZebAnalytics::instance) ZebAnalytics::instance->SinCoins();
}

// Runs at start and again after each choice, since the prize depends on the stored card count.
// With 3 stored and 2 offered, c is 2 and the prize comes from entry 1.
void ModalidadManager::PreparaModalidades() {
    const lm::Json& items = Items();
    const int guardado = pref::numeroCartones.Get();
    const int c = CartonesDelPremio(guardado, numCartones);
    if (numCartones > 0 && guardado > numCartones)
        lm::Log::Warning("Modalidad: stored card count ", guardado, " not offered by casino ", casino,
                         "; prize of ", c);
    const std::string coins = Premio(items, c - 1, "coins_prize");
    const std::string copas = Premio(items, c - 1, "points_prize");
    // The first cost passed is the one-card cost, and that is the one Init checks against the
    // player's coins. With two counts the third cost is written as "0".
    if (numCartones >= 2 && !modalidades.empty()) {
        modalidades[0]->Init("4", Coste(items, 0), Coste(items, 1), numCartones == 3 ? Coste(items, 2) : "0",
                             coins, copas);
    } else if (numCartones == 1 && modalidadUnica) {
        // Here c can only be 1, so all three cost labels show the price of entry 0.
        const std::string unico = Coste(items, c - 1);
        modalidadUnica->Init("4", unico, unico, unico, coins, copas);
    }
    // Starts at 1 because only the first entry is filled; the others would cover it with sample
    // texts.
    for (size_t i = 1; i < modalidades.size(); ++i)
        Mostrar(modalidades[i]->Entrada(), false);
    // The card buttons show the same costs as the mode entry.
    for (int k = 1; k <= 3; ++k)
        if (coste[k - 1]) coste[k - 1]->SetText(k <= numCartones ? Coste(items, k - 1) : "0");
    if (costeUnico) costeUnico->SetText(numCartones >= 1 ? Coste(items, 0) : "0");
}

// Takes the price from the label, so the label must be written first; text that is no number
// counts as 0. It only ever disables: a cost equal to the coins held leaves the buttons as they
// were.
void ModalidadManager::Asequible(lm::Node* texto, lm::Node* a, lm::Node* b) {
    if (!texto) return;
    int valor = 0;
    try {
        valor = std::stoi(texto->GetText());
    } catch (const std::exception&) {
        valor = 0;
    }
    const int coins = Services::instance ? Services::instance->Wallet().userCoins : 0;
    if (valor > coins) {
        Interactivo(a, false);
        Interactivo(b, false);
    }
}

void ModalidadManager::CompruebaAsequibles() {
    Asequible(costeUnico, botonCartonUnico, cartonUnicoBoton);
    for (int k = 0; k < 3; ++k)
        Asequible(coste[k], botonCarton[k], cartonBoton[k]);
    // With no items every cost reads "0" and would pass as affordable, so the single-card buttons
    // are locked explicitly.
    if (numCartones == 0) {
        Interactivo(botonCartonUnico, false);
        Interactivo(cartonUnicoBoton, false);
    }
}

void ModalidadManager::ElegirCartones(int num) {
    Boton();
    // Must be stored before PreparaModalidades, which reads the count back from the preference.
    pref::numeroCartones.Set(num);
    // The mode panel's prize is the one of the count just chosen, not of the count stored before.
    PreparaModalidades();
    Mostrar(cartonesObject, false);
    Mostrar(loadingObject, true);
    Interactivo(flechaAtras, false);
    if (Services::instance) Services::instance->GetMatch();
    // Ends the wait of an earlier choice, which could otherwise time out during this search and
    // close the spinner too soon.
    esperaPartida.Stop();
    esperaPartida = StartRoutine(DevuelveEleccionSiNoHayRespuesta(), "DevuelveEleccionSiNoHayRespuesta");
}

lm::Routine ModalidadManager::DevuelveEleccionSiNoHayRespuesta() {
    const double limite = Services::instance ? Services::instance->Config().httpTimeoutSeconds : 20.0;
    // Waits five seconds longer than the HTTP timeout, so a slow request can fail by itself first.
    // Without Services that makes 20 + 5 = 25 seconds.
    co_await lm::WaitRealtime(float(limite + 5.0));
    // A hidden spinner means the search is already over, and the panels must then stay as they
    // are.
    if (!loadingObject || !loadingObject->ActiveSelf()) co_return;
    lm::Log::Warning("Modalidad: no match arrived; the card choice is offered again");
    Mostrar(loadingObject, false);
    Mostrar(cartonesObject, true);
    Interactivo(flechaAtras, true);
}

// Stops the timed wait before changing panels. A one-card casino returns to cartonesObject,
// because its mode entry lies inside it; the others move on to the mode panel.
void ModalidadManager::GetMatchCallback() {
    esperaPartida.Stop();
    Mostrar(loadingObject, false);
    Interactivo(flechaAtras, true);
    if (numCartones == 1) {
        Mostrar(cartonesObject, true);
    } else {
        Mostrar(cartonesObject, false);
        Mostrar(modalidadObject, true);
    }
}

// Goes back one step according to the panel in view: from the card choice to the island, from the
// mode panel to the card choice. While only the spinner shows, neither branch applies and the tap
// does nothing.
void ModalidadManager::VolverAHome() {
    if (cartonesObject && cartonesObject->ActiveSelf()) {
        Boton();
        if (Services::instance) Services::instance->VeALaIslaQueToque();
    } else if (modalidadObject && modalidadObject->ActiveSelf()) {
        Boton();
        Mostrar(cartonesObject, true);
        Mostrar(loadingObject, false);
        Mostrar(modalidadObject, false);
    }
}

void ModalidadManager::EnterRanking() {
    Boton();
    PantallaPendiente::Abrir(screens::kRanking);
}

void ModalidadManager::IrATienda() {
    Boton();
    PantallaPendiente::Abrir(screens::kTienda);
}

void ModalidadManager::UpdateCoins() {
    Services* s = Services::instance;
    if (!s) return;
    if (coinsUsuario) coinsUsuario->SetText(std::to_string(std::max(s->Wallet().userCoins, 0)));
    if (gemasUsuario) gemasUsuario->SetText(std::to_string(std::max(s->Wallet().usergems, 0)));
    if (s->Wallet().userCoins < 0)
        lm::Log::Warning("Modalidad: negative coins (", s->Wallet().userCoins, ") shown as 0");
}

void ModalidadManager::CierraTutorial(lm::Node* tutorial) {
    Boton();
    Mostrar(tutorial, false);
}

// Visits the whole tree with its own stack instead of recursion, including hidden panels. Nothing
// is unlocked afterwards, which suits its use by PlayButton just before another screen loads.
void ModalidadManager::BloqueaBotones() {
    std::vector<lm::Node*> pila{Root()};
    while (!pila.empty()) {
        lm::Node* n = pila.back();
        pila.pop_back();
        if (n->button) n->button->interactable = false;
        for (auto& h : n->Children())
            pila.push_back(h.get());
    }
}
