#pragma once
// The use window: opens when a box of a common kind is pressed; offers the booster for 10 seconds,
// for free or for one of the player's common uses, or a video for more uses.
#include "backend/ReplyTargets.h"
#include "match/EnlacePartida.h"
#include "match/RepartoPartida.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

// What the match controller lends the use window.
struct EnlaceUsosBooster : EnlacePartida {
    std::function<bool()> avisoAbierto;                 // a first-use booster tip holds the match
    std::function<void(float segundos)> acreditaVideo;  // an advert's uses reached the player
    std::function<void()> muestraUsos;                  // the player's common uses changed
};

class UsosBoosterComunes : public lm::Controller, public BoosterOfferReplyTarget {
public:
    static lm::Node* Construye(lm::Node* root);

    void Open() override;
    void Start() override;
    // Links the window to the screen's match (the match controller does, when it opens).
    void Conecta(EnlaceUsosBooster enlace) { this->enlace = std::move(enlace); }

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
    void MuestraUsos() const;
    EnlaceUsosBooster enlace;
    float restante = 0;
    bool usado = false;
    lm::TweenId pulso = 0;
};
