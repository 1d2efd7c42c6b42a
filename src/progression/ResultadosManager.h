#pragma once
// The classic results screen "Resultados": both scores, banners, mascots and stars for the result, the
// prize of a win, a play-again timer fill, and a free-coins video after a loss when offered. No flow opens
// it by itself; a setting makes the match summary's results screen this one.
#include "platform/Scene.h"

class ResultadosManager : public lm::Controller {
public:
    ~ResultadosManager() override;

    void Open() override;
    void Start() override;

    void Continuar();
    void EntraNuevaPartida();
    void NuevaPartida();  // restarts the play-again fill
    void VolverAHome();
    void VerVideo();

    lm::Node *tuNombre = nullptr, *tusPuntos = nullptr, *rivalNombre = nullptr, *rivalPuntos = nullptr,
             *resultado = nullptr;
    lm::Node *bandaGanar = nullptr, *bandaPerder = nullptr, *bandaEmpatar = nullptr, *brillos = nullptr;
    lm::Node* estrellas[4] = {};
    lm::Node *perroGanar = nullptr, *perroPerder = nullptr, *imagenGanar = nullptr, *imagenPerder = nullptr,
             *rivalGanar = nullptr, *rivalperder = nullptr;
    lm::Node *coins = nullptr, *copas = nullptr;
    lm::Node *nuevaPartidaButton = nullptr, *rankingButton = nullptr, *botonFreeCoins = nullptr,
             *rellenoBoton = nullptr;

private:
    void Crece(lm::Node* perro);
};
