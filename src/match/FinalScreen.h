#pragma once
// The match summary: a panel inside the match screen that lists what the player scored, counts the total
// up, applies the new-player rule to the rival's score, posts the score and chooses the next screen.
#include <functional>
#include <string>

#include "match/MatchHooks.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

class FinalScreen : public lm::Controller {
public:
    FinalScreen() = default;

    // Adds the summary to a match screen and fills the match controller's summary hook.
    static FinalScreen* Adjunta(lm::Scene& scene, MatchHooks& hooks);

    void Open() override;

    // The match end hands over its fourteen values, after making the panel visible.
    void Init(const ResumenPartida& resumen);
    void Init(int marcasCorrectas, int puntosTotalesMarcasCorrectas, int bonificacionVelocidad,
              int puntosTotalesBonificacionVelocidad, int bingostotales, int puntosTotalesBingos,
              int multibingosTotales, int puntosMultibingo, int bonificacionesTotales,
              int puntosTotalesBonificaciones, int penalizacionesTotales, int puntosTotalesPenalizaciones,
              int puntosTotalesFinal, bool partidaQuitada);
    void SendScore();

    int totalPuntos = 0;
    bool salirPartida = false;
    bool sigueReproduciendo = true;

    // One row: label, value and the node that plays its entrance on the "Iniciar" trigger.
    lm::Node *marcasCorrectasTxt = nullptr, *puntosMarcasCorrectas = nullptr, *marcasAnimator = nullptr;
    lm::Node *bonificacionVelocidadTxt = nullptr, *puntosBonificacionVelocidad = nullptr,
             *bonificacionVelocidadAnimator = nullptr;
    lm::Node *bingosTxt = nullptr, *puntosBingos = nullptr, *bingosAnimator = nullptr;
    lm::Node *multiBingoTxt = nullptr, *puntosMultiBingo = nullptr, *multibingoAnimator = nullptr;
    lm::Node *bonificacionTxt = nullptr, *puntosBonificacion = nullptr, *bonificacionAnimator = nullptr;
    lm::Node *penalizacionTxt = nullptr, *puntosPenalizacion = nullptr, *penalizacionAnimator = nullptr;
    lm::Node *TotalTxt = nullptr, *puntosTotales = nullptr, *puntosFinales = nullptr;
    lm::Node *Ganado = nullptr, *Perdido = nullptr, *Empatado = nullptr;
    lm::Node *city = nullptr, *cityNavidad = nullptr;
    lm::Node* panel = nullptr;  // the "finalScreen" node

    // "<b>" + count + "</b> " + name + ":" with the singular key for exactly 1, else the plural.
    static std::string TextoFila(int cuenta, const char* singular, const char* plural);
    // Fires a row animator's trigger; "Iniciar" plays the row's entrance.
    static void SetTrigger(lm::Node* animador, const std::string& trigger);

    // What the summary decided, once the score was posted ("1", "0" or "2"; empty before).
    const std::string& Resultado() const { return resultado; }
    bool PuntuacionEnviada() const { return !resultado.empty(); }
    // The fourteen values as handed over.
    const ResumenPartida& Resumen() const { return resumen; }
    // Runs once the score was posted, before the next screen is loaded (the bot prints the summary).
    std::function<void(const FinalScreen&)> alEnviarPuntuacion;

    // The scene the summary chose (empty before the score was posted).
    const std::string& SiguienteEscena() const { return siguienteEscena; }

private:
    void ConstruyePanel();
    void MuestraBanner(lm::Node* banner);
    lm::Routine Presentacion();
    lm::Routine CuentaTotal();
    lm::Routine SonidoPuntuacion();
    void EligeSiguienteEscena();

    bool iniciado = false;
    ResumenPartida resumen;
    std::string resultado;
    std::string siguienteEscena;
};
