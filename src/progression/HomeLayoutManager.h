#pragma once
// The social home ("HomeLayout"): the overlay's currency bar, menu and settings; the daily game that
// challenges a ranked player; the cards of the challenge waiting for the player's turn and of a finished
// one's results; and the weekly ranking as a list of players to challenge. Opened from the island
// overlay's home button. Its rules are in HomeLayoutModel; this controller draws them and routes taps.
#include <optional>
#include <string>
#include <vector>

#include "backend/ReplyTargets.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "progression/HomeLayoutFotos.h"
#include "progression/HomeLayoutModel.h"
#include "progression/MenuAjustes.h"
#include "ranking/AccionesReto.h"
#include "ranking/ListaRanking.h"

class HomeLayoutManager : public lm::Controller, public HomeLayoutReplyTarget {
public:
    void Open() override;
    void Start() override;
    void Update() override;

    // ---- Buttons ----
    void AbrirMenu();
    void CerrarMenu();
    void AbrirJustes();
    void CerrarAjustes();
    void PoliticaPrivacidad();
    void Terminos();
    void Licencias();
    void Click_tienda();
    void Click_gemas();
    void Click_coins();
    void DailyPopup();
    void Tienda();
    void Ranking();
    void Social();
    void GetIsla();
    void BuscarRival();
    void DailyGame();
    void AceptarReto();
    void ShowResults();
    void UpdateCoins();

    // ---- Called by others ----
    void SetRankingData() override;
    void CheckRetos() override;
    void CompruebaDailyButton();

    const std::vector<ranking::FilaRanking>& RankingGlobal() const { return rankingGlobal; }
    const home_layout::TarjetasReto& Tarjetas() const { return tarjetas; }

    // ---- Nodes ----
    lm::Node *coinsUsuario = nullptr, *gemasUsuario = nullptr, *usosBooster = nullptr,
             *copasUsuario = nullptr, *idUsuario = nullptr, *nombreUsuarioMenu = nullptr,
             *imagenUsuario = nullptr;
    lm::Node *menu = nullptr, *ajustes = nullptr, *notifDaily = nullptr, *ventanaDaily = nullptr,
             *dailyButton = nullptr;
    lm::Node *dailyGame = nullptr, *dailyGameTexto = nullptr, *imagenRival = nullptr,
             *imagenRivalPartidaDelDia = nullptr;
    lm::Node *yourTurn = nullptr, *yourTurnName = nullptr, *yourMatch = nullptr, *yourResults = nullptr,
             *yourResultsName = nullptr;
    lm::Node* listaVacia = nullptr;
    ListaRanking amigoParent;  // the weekly ranking's rows, pooled
    AccionesReto acciones;     // the challenge windows the rows and cards open
    MenuAjustes ajustesMenu;
    HomeLayoutFotos fotos;

private:
    void BindButtons();
    void RellenaRanking();
    void PintaTarjetas();
    // Stacks the cards that show from the top and gives the ranking list the room left below them.
    void Recoloca();
    void CompruebaDailyReward();
    void EnlazaFilas();
    ranking::FilaRanking* AmigoReto();
    lm::Node* Nodo(const std::string& ruta) const { return Find(ruta); }

    std::vector<ranking::FilaRanking> rankingGlobal;
    home_layout::TarjetasReto tarjetas;
};
