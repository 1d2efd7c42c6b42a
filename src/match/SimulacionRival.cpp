#include "match/SimulacionRival.h"

#include <cmath>
#include <string>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/GameManager.h"
#include "platform/Time.h"
#include "platform/Trace.h"

namespace {
constexpr const char* kRivalPrimeraPartida = "Bingo Vuzar";
constexpr float kEsperaInicial = 3.5f;  // the clock's own lead-in
constexpr int kPaso = 150;
constexpr int kPasosParaBingo = 10;
constexpr int kPremioBingo = 1000;
constexpr int kMargenJugadorNuevo = 75;
constexpr int kPartidasJugadorNuevo = 5;
}  // namespace

SimulacionRival* SimulacionRival::Adjunta(lm::Scene& scene, GameManager& partida) {
    auto* rival = scene.AddController<SimulacionRival>();
    GameManager* gm = &partida;
    rival->relojParado = [gm] { return gm->tiempoParado; };
    rival->puntosJugador = [gm] { return gm->GetPuntos(); };
    rival->refrescaMarcador = [gm] { gm->MarcaGanandoPerdiendo(); };
    partida.hooks.empiezaMarcador = [rival](float t) { rival->EmpiezaMarcador(t); };
    partida.hooks.puntosAcumuladosRival = [rival] { return rival->GetPuntosAcumuladosRival(); };
    partida.hooks.sumaPuntosRival = [rival](int p) { rival->SumaPuntosRival(p); };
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

int SimulacionRival::PuntosPorSegundo(int objetivo, float time) {
    if (time <= 0) return 0;
    // nearbyint follows the default rounding mode, which sends halves to the even neighbour.
    return static_cast<int>(std::nearbyint(static_cast<double>(objetivo) / static_cast<double>(time)));
}

void SimulacionRival::EmpiezaMarcador(float time) {
    marcador.Stop();
    marcador = StartRoutine(Marcador(time), "MarcadorRival");
}

lm::Routine SimulacionRival::Marcador(float time) {
    const int porSegundo = PuntosPorSegundo(puntosRival, time);
    int acumulador = 0;
    int pasos = 0;
    co_await lm::WaitSeconds(kEsperaInicial);
    float temporizador = time;
    while (temporizador > 0) {
        co_await lm::WaitSeconds(1);
        if (relojParado && relojParado()) continue;
        // Only a frame's length comes off per step, so the rival keeps scoring for as long as the match
        // screen runs; its cap is what stops it.
        temporizador -= lm::Time::DeltaTime();
        acumulador += porSegundo;
        if (acumulador >= kPaso) {
            SumaPuntosRival(acumulador);
            acumulador = 0;
            ++pasos;
        }
        if (pasos == kPasosParaBingo) {
            SumaPuntosRival(kPremioBingo);
            pasos = 0;
        }
    }
}

void SimulacionRival::SumaPuntosRival(int puntos) {
    if (puntosAcumulados + puntos > puntosRival) {
        // The step is not taken: the shown score stays the simulated one, which the result uses.
        return;
    }
    puntosAcumulados += puntos;
    if (pref::primeras5.Get() <= kPartidasJugadorNuevo && puntosJugador) {
        int jugador = puntosJugador();
        if (puntosAcumulados > jugador) puntosAcumulados = jugador - kMargenJugadorNuevo;
    }
    if (lm::Trace::Enabled())
        lm::Trace::Emit("rival", {{"add", puntos}, {"score", puntosAcumulados}, {"target", puntosRival}});
    sumarPuntos.Stop();
    sumarPuntos = StartRoutine(
        CuentaPuntos(puntosAcumulados - puntos, puntosAcumulados, puntos < 500 ? 5 : 20), "SumarPuntosRival");
    if (refrescaMarcador) refrescaMarcador();
}

lm::Routine SimulacionRival::CuentaPuntos(int desde, int hasta, int paso) {
    // Counts towards the new score in whichever direction it lies (a theft counts down).
    int valor = desde;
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
