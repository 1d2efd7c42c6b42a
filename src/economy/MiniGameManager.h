#pragma once
// The bingo mini-game screen ("BingoMiniGame"): draws MiniGameModel (the card of boxes, the rolling
// balls, the clock, the score and booster bars, the host's captions and the panels), turns the player's
// taps into the model's operations, and lends the match's golden-ball manager the undaubed boxes.
// Nothing is sent to the server and nothing is won in the account.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "economy/BolaMiniGame.h"
#include "economy/MiniGameModel.h"
#include "match/BolaDeOroManager.h"
#include "match/Casilla.h"
#include "platform/Scene.h"

class MiniGameManager : public lm::Controller, public MiniJuegoBolaDeOro {
public:
    void Open() override;
    void Update() override;
    bool OnKey(std::string_view key) override;

    // Bound to the layout.
    void CheckBox(int caja);
    void Bingo();
    void MarcaLibre();
    void BolaDeOro();
    void CallRestartRound();
    void JugarOtraVez();
    void VolverALaIsla();
    // The golden ball picked this number.
    void NumeroBolaDeOroUsado(int numero);

    // What the golden ball asks of a screen without a match.
    std::vector<Casilla*> CasillasLibres() override;
    void SetParado(bool parado) override;
    void BolaElegida(ParNumero par) override;

    const minijuego::MiniGameModel& Modelo() const { return *modelo; }
    Casilla& CasillaDe(int caja) { return *casillas[static_cast<size_t>(caja)]; }
    // Tests: a fresh game from this seed.
    void Reinicia(int32_t semilla);

private:
    void Empieza(int32_t semilla);
    void ProcesaEventos();
    void PreparaVistas();
    void NuevaBola(int id);
    void Acierto(const minijuego::Evento& e);
    void MueveBarra(const minijuego::Evento& e);
    void Sincroniza();
    void SincronizaBoosters();
    void SincronizaPaneles();
    void MuestraFoto();
    void TrazaRonda() const;
    void TrazaFin() const;
    void Enlaza(const char* ruta, std::function<void()> accion);

    std::unique_ptr<minijuego::MiniGameModel> modelo;
    std::vector<std::unique_ptr<Casilla>> casillas;
    std::map<int, std::unique_ptr<BolaMiniGame>> bolas;
    BolaDeOroManager* bolaDeOro = nullptr;
    lm::Node *ballContainer = nullptr, *fillScore = nullptr, *expBar = nullptr, *marcaLibre = nullptr;
    bool marcaLibreMostrada = false;
    bool saliendo = false;
};
