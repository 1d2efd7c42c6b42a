#pragma once
// Where the start-up stands and what the run has learnt on the way: each start-up step answered, a new
// registration, the first sign-in and session, the guided first match, the invite window, the version
// check's answer, the push token, and the run's waits (roulette reply, remote flags, guided focus).
#include <string>

namespace player {

struct RunFlags {
    bool getUrlOk = false, getConfigOk = false, loginOk = false, islaOk = false;
    bool nuevoRegistro = false;
    bool firstLogin = false;
    bool firstSession = false;
    bool hazTutorial = false;
    bool sacarAmigo = false;
    std::string tokenFCM;
    std::string store;     // store link of the last version check
    std::string obsolete;  // "obsolete" of the address reply ("", "0", "1" or "2")
    bool esperandoRespuestaRuleta = false;
    bool premioRuletaFallido = false;  // the last prize post failed or was refused: nothing was paid
    bool focusOnCasino = false;
    // A chest purchase or gems-for-coins exchange is out: the shop sends no second one until it ends.
    bool esperandoTienda = false;
    // A daily video reward's collect is out: its button asks for no second video until it ends.
    bool esperandoCofreDiario = false;
    bool remoteOk = false;  // the remote flags have been fetched (or failed to be)
    // Requests a sign-in sends again: a match request and a score post out when the session expired.
    bool match = false;
    bool scoreCall = false;
    bool hasTryToRestoreSession = false;  // a 400 or 418 rule has run
    std::string placementGuardado;        // the placement of the video claim under way
};

}  // namespace player
