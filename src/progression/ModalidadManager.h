#pragma once
// The card-choice screen "Modalidad": how many cards to play in the chosen casino, the match request, and
// the mode panel with the entry costs and the prize before the rival search.
#include <array>
#include <string>
#include <vector>

#include "backend/ReplyTargets.h"
#include "platform/Json.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

class Modalidad;

class ModalidadManager : public lm::Controller, public MatchReplyTarget {
public:
    ~ModalidadManager() override;

    void Open() override;
    void Start() override;

    // Buttons.
    void ElegirCartones(int num);
    void VolverAHome();
    void EnterRanking();
    void IrATienda();
    void UpdateCoins();
    void CierraTutorial(lm::Node* tutorial);
    // The requested match has arrived.
    void GetMatchCallback() override;
    // Every button of the screen stops taking taps (play was pressed).
    void BloqueaBotones();

    // The card count whose prize is shown: the stored one, within what the casino offers (a larger stored
    // count falls back to the largest offered; none stored reads 1).
    static int CartonesDelPremio(int guardado, int ofrecidos);

    int numCartones = 0;
    int casino = 1;
    lm::Node *cartonesObject = nullptr, *modalidadObject = nullptr, *loadingObject = nullptr,
             *flechaAtras = nullptr;
    std::array<lm::Node*, 3> carton{}, botonCarton{}, cartonBoton{}, coste{};
    lm::Node *cartonUnico = nullptr, *botonCartonUnico = nullptr, *cartonUnicoBoton = nullptr,
             *costeUnico = nullptr;
    std::vector<Modalidad*> modalidades;
    Modalidad* modalidadUnica = nullptr;
    lm::Node *coinsUsuario = nullptr, *gemasUsuario = nullptr, *usosBooster = nullptr,
             *copasUsuario = nullptr;
    lm::Node *startTutorial = nullptr, *tutorial1 = nullptr, *tutorialBoosters = nullptr,
             *sinCartones = nullptr;

private:
    // A match request that fails is only logged by the backend client; once the client has surely given
    // up, the card choice comes back so the player is not left waiting for ever.
    lm::Routine DevuelveEleccionSiNoHayRespuesta();
    lm::RoutineHandle esperaPartida;

    void PreparaCartones();
    void BarraMonedas();
    void PreparaModalidades();
    void CompruebaAsequibles();
    void Asequible(lm::Node* texto, lm::Node* a, lm::Node* b);
    const lm::Json& Items() const;
};
