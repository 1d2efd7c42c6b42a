#pragma once
// The results screen "ResultadosNew": both scores, the win panel with the prize or the lose panel, or
// the draw header; then play again, rankings or back to the island, with a pending milestone prize
// shown first.
#include <functional>
#include <string>

#include "backend/ReplyTargets.h"
#include "platform/Scene.h"

class ResultadosNewManager : public lm::Controller, public ResultsReplyTarget {
public:
    ~ResultadosNewManager() override;

    enum class Resultado { Ganado, Perdido, Empate };
    static Resultado Decide(int tusPuntos, int puntosRival);

    void Open() override;
    void Start() override;

    // The three main buttons: "PlayAgain", "SeeRanking" or "GoToIsle".
    void BotonPrincipal(const std::string& accion);
    void AbreHasGanado();
    void AbreHasPerdido();
    void IrATienda();
    void UpdateCoins() override;
    // The server refused the score: it is shown as not counted, with no prize.
    void ScoreRefused() override;
    // The result header's further states.
    void CabeceraGanada();
    void CabeceraPerdida();
    void ConfirmarMilestone();

    Resultado estado = Resultado::Empate;
    lm::Node *coinsUsuario = nullptr, *gemasUsuario = nullptr, *copasUsuario = nullptr;
    lm::Node* usosBooster = nullptr;  // the shared currency bar also shows booster uses
    lm::Node *tuNombre = nullptr, *tusPuntos = nullptr, *tusPuntos2 = nullptr, *tusPuntos3 = nullptr,
             *rivalNombre = nullptr, *rivalPuntos = nullptr;
    lm::Node *ResultadosObject = nullptr, *resultado = nullptr, *gatito = nullptr, *player1 = nullptr,
             *player2 = nullptr;
    lm::Node *GanarObject = nullptr, *PerderObject = nullptr, *nombreUsuario = nullptr,
             *nombreUsuario2 = nullptr, *coinsGanadas = nullptr, *copasGanadas = nullptr;
    lm::Node *confetti = nullptr, *vuvuzelaIzquierda = nullptr, *vuvuzelaDerecha = nullptr;
    lm::Node *rankingButton = nullptr, *nuevaPartidaButton = nullptr, *cerrarButton = nullptr;
    lm::Node *milestonePopup = nullptr, *milestoneSlot1 = nullptr, *milestoneSlot2 = nullptr;
    lm::Node *avisoNoContada = nullptr, *avisoNoContadaGanar = nullptr, *avisoNoContadaPerder = nullptr;
    // What the milestone popup's confirm button does now.
    std::function<void()> accionConfirmar;

private:
    void Accion(const std::string& accion);
    void AbreMilestone();
    void Marco(lm::Node* jugador, bool ganador);
    void Mascota(const char* cara);
};
