#pragma once
// The prize wheel screen ("Ruleta"): one spin a visit of two wheels, the prize of each shown in turn with
// the mascot, two taps to collect, one signed prize post, then back to the player's island. The spin's
// rules are RouletteModel's; this controller draws them, plays the pegs' ticks and runs the presentation.
#include <string>
#include <vector>

#include "backend/RemoteConfig.h"
#include "economy/RouletteModel.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

class RouletteManager : public lm::Controller {
public:
    static constexpr const char* kIconoCoins = "CoinRoulette";
    static constexpr const char* kIconoGemas = "Gema";
    // How long past the HTTP client's own limit the screen waits for the prize reply before giving up.
    static constexpr float kMargenRespuesta = 5;
    static constexpr float kAvisoSegundos = 2.5f;

    void Open() override;
    void Update() override;
    bool OnKey(std::string_view key) override;

    // Buttons.
    void Tirada();
    void CheckEverythingCollected();
    void GoHome(bool closed);
    void IrALaTienda();

    const roulette::RouletteModel& Modelo() const { return modelo; }
    const roulette::Premios& Premios() const { return premios; }
    bool Recogido() const { return recogido; }
    bool Enviado() const { return enviado; }
    // The labels each wheel shows, in label order (empty when the server sent no wheels).
    const std::vector<player::PremioRuleta>& EtiquetasF() const { return etiquetasF; }
    const std::vector<player::PremioRuleta>& EtiquetasS() const { return etiquetasS; }

    // Tests: the wheels' angles before the spin and the target speeds it draws.
    void FijaTirada(float anguloF, float anguloS, int random, int random2);

private:
    void RellenaCabecera();
    void RellenaEtiquetas(lm::Node* rueda, const std::vector<player::PremioRuleta>& etiquetas);
    void GiraRuedas();
    void Termina();
    void PlayTick(int tick);
    void AnimaPuntero(bool girando);
    lm::Routine Presentacion(bool primera, int sector);
    void MuestraPremio(bool primera, const player::PremioRuleta& premio);
    lm::Node* CopiaEtiqueta(lm::Node* spot, const player::PremioRuleta& premio, lm::Vec2 pos);
    lm::Routine VuelveAlaIsla();
    lm::Node* Nodo(const char* path) const { return Find(path); }

    roulette::RouletteModel modelo;
    roulette::Premios premios;
    std::vector<player::PremioRuleta> etiquetasF, etiquetasS;
    bool tirada = false;  // the one spin of this visit has started
    bool recogido = false;
    bool enviado = false;
    bool saliendo = false;
    bool fijada = false;
    int randomFijo = 0, random2Fijo = 0;
    lm::AudioChannel audioSource{"roulette"};
    lm::Node *rouletteF = nullptr, *rouletteS = nullptr, *marker = nullptr, *spinbutton = nullptr;
};
