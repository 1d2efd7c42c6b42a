/*
 * Shows the rival's name and score on a match screen. Adjunta connects the match controller's hook
 * to MuestraPuntosRival, which stores each new score and starts a routine that counts the label
 * towards it. Open has to find the labels first, since Muestra skips a missing one.
 */
#include "match/SimulacionRival.h"

#include <string>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/GameManager.h"
#include "platform/Trace.h"

namespace {
constexpr const char* kRivalPrimeraPartida = "Bingo Vuzar";
}  // namespace

SimulacionRival* SimulacionRival::Adjunta(lm::Scene& scene, GameManager& partida) {
    auto* rival = scene.AddController<SimulacionRival>();
    partida.hooks.muestraPuntosRival = [rival](int puntos, int paso) {
        rival->MuestraPuntosRival(puntos, paso);
    };
    return rival;
}

void SimulacionRival::Open() {
    if (!puntosRivalTxt) puntosRivalTxt = Find("Cabecera/puntosRivalTxt");
    if (!nombreRivalTxt) nombreRivalTxt = Find("Cabecera/nombreRival");
    Services* s = Services::instance;
    nombreRival = pref::Tutorial1.Exists() ? (s ? s->Match().rival : std::string()) : kRivalPrimeraPartida;
    puntosRival = s ? s->Match().puntosRival : 0;
    puntosAcumulados = 0;
    if (nombreRivalTxt) nombreRivalTxt->SetText(nombreRival);
    Muestra(0);
}

void SimulacionRival::MuestraPuntosRival(int puntos, int paso) {
    // The count starts from the model's previous score, even if the label had not reached it yet.
    const int desde = puntosAcumulados;
    puntosAcumulados = puntos;
    if (lm::Trace::Enabled())
        lm::Trace::Emit("rival", {{"add", paso}, {"score", puntosAcumulados}, {"target", puntosRival}});
    // The running count is stopped first so that two routines never write the label in turn.
    sumarPuntos.Stop();
    // Steps below 500, thefts included, count by 5 a frame and larger ones by 20.
    sumarPuntos = StartRoutine(CuentaPuntos(desde, puntos, paso < 500 ? 5 : 20), "SumarPuntosRival");
}

lm::Routine SimulacionRival::CuentaPuntos(int desde, int hasta, int paso) {
    // Counts towards the new score in whichever direction it lies (a theft counts down).
    int valor = desde;
    // Each step is cut at the target: from 0 to 12 by 5 shows 5, 10 and 12.
    while (valor != hasta) {
        if (valor < hasta)
            valor = valor + paso < hasta ? valor + paso : hasta;
        else
            valor = valor - paso > hasta ? valor - paso : hasta;
        Muestra(valor);
        if (valor != hasta) co_await lm::NextFrame();
    }
    Muestra(hasta);
}

void SimulacionRival::Muestra(int valor) {
    puntosMostrados = valor;
    if (puntosRivalTxt) puntosRivalTxt->SetText(std::to_string(valor));
}
