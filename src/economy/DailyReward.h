#pragma once
// The daily bonus pop-up of the island home ("ventanaDaily"): the day's coins, or more for a video, and a
// decline. Collecting closes it a second later and may lead on to the prize wheel; declining leaves the
// bonus waiting behind the home's daily button. The coins are the server's: the bonus collect, or the
// free-coins collect the ads layer sends when the video pays.
#include <string>

#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

class DailyReward : public lm::Controller {
public:
    static constexpr float kEsperaCierre = 1.0f;

    // Where the pop-up hangs: under the island's overlay ("HomeIsland/"), or the home layout's root ("").
    explicit DailyReward(std::string raiz = "HomeIsland/") : raiz(std::move(raiz)) {}

    void Open() override;
    void Update() override;

    // ---- Buttons ----
    void RecogerSinVideo();
    void RecogerConVideo();
    void CerrarVentana();
    // The close step after either collect.
    void CerrarDesdeVideo();

    lm::Node *ventana = nullptr, *coins = nullptr, *coinsMultiplicadas = nullptr, *recogerBoton = nullptr,
             *recogerBotonVideo = nullptr;

private:
    // The pop-up has just become visible.
    void AlMostrarse();
    void ReconstruyeIsla();
    bool EnHomeLayout() const;
    lm::Routine CierraTrasEspera();
    std::string raiz;
    bool visible = false;
    bool cerrando = false;
    lm::RoutineHandle cierre;
};
