#pragma once
// The use window: opens when a box of a common kind is pressed; offers the booster for 10 seconds,
// for free or for one of the player's common uses, or a video for more uses.
#include "backend/ReplyTargets.h"
#include "match/RepartoPartida.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

class GameManager;

class UsosBoosterComunes : public lm::Controller, public BoosterOfferReplyTarget {
public:
    static lm::Node* Construye(lm::Node* root);

    void Open() override;
    void Start() override;

    lm::Node* ventana = nullptr;
    lm::Node *tiradaNormal = nullptr, *sinBoosters = nullptr, *tutorial = nullptr,
             *yaTienesBoosters = nullptr, *tutorialPrimerBooster = nullptr;
    lm::Node *titulo = nullptr, *descripcionBooster = nullptr, *tiempo = nullptr,
             *tiradasDisponibles = nullptr, *tiradasDisponibles2Cartones = nullptr;
    lm::Node* boosterImage = nullptr;
    lm::Node *botonFree = nullptr, *botonNormal = nullptr;
    TipoBooster boosterSeleccionado = TipoBooster::bolaDeOro;
    bool esGratis = false;
    lm::RoutineHandle cuentaAtras;
    bool primerBooster = false;
    bool paraTiempo = false;

    void Mostrar();
    bool Visible() const;
    void SetUsosBoosterComunes(TipoBooster tipoBooster, bool free);
    void TiraBooster();
    void Cerrar(bool tiempoTerminado);
    void VerVideo();
    void VerVideoCB() override;
    void TutorialContinuar();
    void RestarUsoBooster();
    int DameUnBoosterRestante();
    float TiempoRestante() const { return restante; }
    static constexpr float kSegundosTrasVideo = 20.0f;  // the offer's time after a watched video

private:
    lm::Routine CuentaAtrasElegir(bool trasVideo);
    void ArrancaCuentaAtras(bool trasVideo);
    GameManager* Partida() const;
    float restante = 0;
    bool usado = false;
    lm::TweenId pulso = 0;
};
