#pragma once
// The classic home screen ("Home"): intro music, the seasonal look, the session counter, the player's
// data, the daily reward, play (into the card choice of the player's casino once the island data is in)
// and the quick card choice (straight into a match), the drop-down, the settings (the pause menu), the
// how-to-play tutorial and the language choice. Reached after the slot machine and from the pause menu's
// language buttons.
#include <string>

#include "backend/ReplyTargets.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "progression/TutorialHome.h"

class HomeManager : public lm::Controller, public HomeReplyTarget, public MatchReplyTarget {
public:
    // The pause menu's how-to-play entry starts this screen's tutorial.

    void Open() override;
    void Start() override;

    // Buttons.
    void TipoPartida(int tipoPartida);
    void NumeroCartones(int cartones);
    void EnterRanking();
    void MuestraRanking();  // the platform game service's leaderboards
    void IrATienda();
    void IrATragaperras();
    void VerVideo();
    void CambiarIdioma(const std::string& codigo);
    void ActivaAjustes();
    void ActivaTutorial();
    void SiguienteTutorial();
    void AbrirDesplegable();
    void CerrarDeslegable();
    void AbrirPremioDiario();
    void CerrarPopUpVideo();

    // Replies.
    void UpdateCoins() override;
    void IslaRecibida() override;
    void GetMatchCallback() override;

    const TutorialHome& Tutorial() const { return tutorial; }
    // The casino play leads to: the last unlocked one, casino 1 before any.
    static int CasinoDelJugador();

private:
    void AplicaTemporada();
    void SetUserData();
    void PreparaCartones();
    void Entrando();
    // A request that fails is only logged by the backend client; once the client has surely given up,
    // play is offered again so the player is not left waiting for ever.
    lm::Routine DevuelveSiNoHayRespuesta();
    void VuelveAOfrecerJuego();
    void MuestraPagina(int pagina, bool fundido);
    void MuestraPunto(int punto);
    lm::Node* Nodo(const std::string& path) const { return Find(path); }

    TutorialHome tutorial;
    bool esperandoIsla = false;
    bool esperandoPartida = false;
    int cartonesPedidos = 0;
    lm::RoutineHandle espera;
};
