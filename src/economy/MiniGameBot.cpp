/*
 * Plays by polling the mini-game's model on each update and making at most one tap in it, so each
 * decision sees the result of the tap before. Panels come first, then the golden ball's choice,
 * boxes whose ball has come, the bingo claim and last the boosters. Pauses are timestamps kept
 * between updates, not blocking waits.
 */
#include "economy/MiniGameBot.h"

#include "economy/MiniGameManager.h"
#include "platform/Input.h"
#include "platform/Time.h"

MiniGameBot* MiniGameBot::Instala(Opciones o) {
    // The scene manager takes ownership; the returned pointer only observes.
    return lm::SceneManager::Get().AddPersistent(std::make_unique<MiniGameBot>(o));
}

bool MiniGameBot::Toca(lm::Node* nodo) {
    if (!nodo || !lm::Input::TapNode(*nodo)) return false;
    ++toques;
    return true;
}

bool MiniGameBot::Toca(const char* ruta) {
    lm::Scene* escena = lm::SceneManager::Get().Active();
    return escena && Toca(escena->Find(ruta));
}

// True once `pausa` seconds passed since the first call of a wait (and the wait is over).
bool MiniGameBot::Espera(double& desde) const {
    // A negative start means no wait is running. With a pause of 0.6, a first call at 10.0 stores
    // the time and returns false; a call at 10.6 returns true and rearms the timer for the next
    // wait.
    if (desde < 0) desde = lm::Time::Now();
    if (lm::Time::Now() - desde < opciones.pausa) return false;
    desde = -1;
    return true;
}

void MiniGameBot::Update() {
    auto* juego = lm::SceneManager::Get().FindController<MiniGameManager>();
    if (!juego) {
        vistas.clear();
        return;
    }
    Juega(*juego);
}

bool MiniGameBot::Juega(MiniGameManager& juego) {
    using minijuego::Fase;
    const minijuego::MiniGameModel& m = juego.Modelo();
    if (m.fase == Fase::PanelPuntuacion) return Espera(panelDesde) && Toca("scorePanel/panel/continuar");
    if (m.fase != Fase::Jugando) return false;
    if (EligeBolaDeOro(juego)) return true;
    const double ahora = lm::Time::Now();
    for (int id : m.boxBalls) {
        const minijuego::BolaJuego* b = m.Bola(id);
        if (!b) continue;
        // emplace keeps an existing entry, so the reaction time runs from the first sighting and
        // not from the latest update.
        auto [it, nueva] = vistas.emplace(id, ahora);
        if (ahora - it->second < opciones.reaccion) continue;
        for (int i = 0; i < minijuego::kCasillas; ++i)
            if (m.Cajas()[static_cast<size_t>(i)].numero == b->numero &&
                !m.Cajas()[static_cast<size_t>(i)].marcada)
                return Toca(juego.CasillaDe(i).nodo);
    }
    if (m.TodoMarcado() && !m.bingoDone) return Toca("bingoButton");
    return UsaBoosters(juego);
}

// Prefers the first open box whose ball has not come, since the others can still be daubed by a
// normal tap. Failing that it gives the last open box, or -1 when all are marked.
int MiniGameBot::CajaSinBola(MiniGameManager& juego) const {
    const minijuego::MiniGameModel& m = juego.Modelo();
    int libre = -1;
    for (int i = 0; i < minijuego::kCasillas; ++i) {
        const auto& c = m.Cajas()[static_cast<size_t>(i)];
        if (c.marcada) continue;
        bool rodada = false;
        for (int id : m.boxBalls)
            rodada |= m.Bola(id) && m.Bola(id)->numero == c.numero;
        if (!rodada) return i;
        libre = i;
    }
    return libre;
}

bool MiniGameBot::UsaBoosters(MiniGameManager& juego) {
    const minijuego::MiniGameModel& m = juego.Modelo();
    if (m.marcaLibreActive) {
        const int caja = CajaSinBola(juego);
        return caja >= 0 && Espera(boosterDesde) && Toca(juego.CasillaDe(caja).nodo);
    }
    if (!m.boostersVisibles || m.TodoMarcado() || m.timer > opciones.boostersAlFinal || m.bolaDeOroActiva)
        return false;
    // The free daub waits until a card ball has come; before that the golden ball is used first.
    if (!m.marcaLibreUsada && !m.boxBalls.empty()) return Espera(boosterDesde) && Toca("booster1");
    if (!m.bolaDeOroUsada) return Espera(boosterDesde) && Toca("booster2");
    return false;
}

bool MiniGameBot::EligeBolaDeOro(MiniGameManager& juego) {
    if (!juego.Modelo().bolaDeOroActiva) return false;
    lm::Scene* escena = lm::SceneManager::Get().Active();
    lm::Node* holder = escena ? escena->Find("BolaDeOro/holder") : nullptr;
    // The choice is tapped only once its panel has practically finished fading in.
    if (holder && holder->ActiveSelf() && holder->opacity > 0.99f)
        return Espera(boosterDesde) && Toca("BolaDeOro/holder/bola1");
    return false;
}
