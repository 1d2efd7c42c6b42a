/*
 * Fills one mode entry and starts a game from it. The constructor finds the entry's nodes, Init
 * writes the texts and keeps the cost and prize as integers, and PlayButton hands those integers
 * to Services before loading the rival search. Init therefore has to run before play is tapped, or
 * the defaults are sent.
 */
#include "progression/Modalidad.h"

#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "platform/Log.h"
#include "progression/ModalidadManager.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

namespace {

// A decimal integer from a text; 0 (logged) when it is not one.
int Entero(const std::string& texto) {
    // stoi stops at the first non-digit, so the used length is compared with the whole text: "12a"
    // uses 2 of 3 characters and gives 0. Empty and overflowing texts throw and also end as 0.
    try {
        size_t usado = 0;
        int v = std::stoi(texto, &usado);
        if (usado == texto.size()) return v;
    } catch (const std::exception&) {
    }
    lm::Log::Warning("Modalidad: not a number: '", texto, "'");
    return 0;
}

}  // namespace

// The paths match the tree that EntradaModo builds. A node that is not found stays null and Init
// skips it.
Modalidad::Modalidad(lm::Node* entrada_) : entrada(entrada_) {
    if (!entrada) return;
    nombre = entrada->Find("cinta/nombre");
    entryCost = entrada->Find("costes/entryCost");
    entryCost2 = entrada->Find("costes/entryCost2");
    entryCost3 = entrada->Find("costes/entryCost3");
    coinsReward = entrada->Find("premio/coinsReward");
    copasReward = entrada->Find("premio/copasReward");
    botonPlay = entrada->Find("botonPlay");
    if (botonPlay) botonPlay->Button().onClick = [this] { PlayButton(); };
}

std::string Modalidad::NombreModo(const std::string& identificador) {
    if (identificador == "1") return "BEGINNER";
    if (identificador == "2") return "JUNIOR";
    if (identificador == "3") return "SENIOR";
    if (identificador == "4") return "EPIC";
    return {};
}

void Modalidad::Init(const std::string& identificador, const std::string& coste1, const std::string& coste2,
                     const std::string& coste3, const std::string& coins, const std::string& copas) {
    const std::string n = NombreModo(identificador);
    if (nombre && !n.empty()) nombre->SetText(n);
    if (entryCost) entryCost->SetText(coste1);
    if (entryCost2) entryCost2->SetText(coste2);
    if (entryCost3) entryCost3->SetText(coste3);
    if (coinsReward) coinsReward->SetText(coins);
    if (copasReward) copasReward->SetText(copas);
    coste = Entero(coste1);
    coinsGanar = Entero(coins);
    copasGanar = Entero(copas);
    // Without Services the player counts as having 0 coins, so any positive cost locks play. Coins
    // equal to the cost are enough.
    const int coinsTenidas = Services::instance ? Services::instance->Wallet().userCoins : 0;
    if (botonPlay) botonPlay->Button().interactable = coinsTenidas >= coste;
}

void Modalidad::PlayButton() {
    if (SoundManager::instance) SoundManager::instance->PlayPierdeCoins();
    if (Services* s = Services::instance) s->ApuntaPremioDePartida(coste, coinsGanar, copasGanar);
    // Locks the buttons of the whole screen before the load, so that a second tap cannot register
    // the prize again.
    if (auto* modalidades = SceneController<ModalidadManager>()) modalidades->BloqueaBotones();
    if (ZebAnalytics::instance) ZebAnalytics::instance->ModalidadElegida(coste);
    screens::Load(screens::kBuscarRival);
}
