/*
 * Turns a ranking row into the arguments of the challenge, accept or results window and reports
 * the tap to analytics. Construye has to run first: until then the window pointers are null and
 * each action stops right after the button feedback.
 */
#include "ranking/AccionesReto.h"

#include <string>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"
#include "social/VentanaAceptarReto.h"
#include "social/VentanaResultadosRetos.h"
#include "social/VentanaRetar.h"

namespace {

using pantalla::Boton;

}  // namespace

void AccionesReto::Construye(lm::Scene& escena, lm::Node* raiz) {
    ventanaRetar = escena.AddController<VentanaRetar>(raiz);
    ventanaAceptarReto = escena.AddController<VentanaAceptarReto>(raiz);
    ventanaResultadosRetos = escena.AddController<VentanaResultadosRetos>(raiz);
}

void AccionesReto::IniciarReto(const ranking::FilaRanking& fila, bool daily) {
    Boton();
    // A row without a user id stops here, before anything is reported or counted.
    if (!ventanaRetar || fila.userID.empty()) return;
    if (ZebAnalytics::instance) {
        ZebAnalytics::instance->BotonRetarRanking();
        ZebAnalytics::instance->SendMilestone("challenge_requested", true);
    }
    // The mission counts the opening of the window, before any challenge has been sent from it.
    pref::misionUsuarioRetado.Add(1);
    ventanaRetar->daily = daily;
    ventanaRetar->Abrir(fila.userID, fila.nombre, "");
}

void AccionesReto::AceptarReto(const ranking::FilaRanking& fila) {
    Boton();
    if (!ventanaAceptarReto) return;
    if (ZebAnalytics::instance) ZebAnalytics::instance->BotonAceptarReto();
    ventanaAceptarReto->Init(fila.nombre, "", fila.reto.idReto, std::to_string(fila.reto.semillaReto),
                             std::to_string(fila.reto.puntosReto));
}

void AccionesReto::VerResultados(ranking::FilaRanking& fila) {
    Boton();
    if (!ventanaResultadosRetos) return;
    const ranking::DatosReto& r = fila.reto;
    // The comparison is strict, so a 500 to 500 tie is passed as not won.
    ventanaResultadosRetos->Init(r.puntosTuyos > r.puntosAmigo, r.tipoReward,
                                 std::to_string(r.cantidadReward), std::to_string(r.puntosTuyos),
                                 std::to_string(r.puntosAmigo));
    if (Services::instance) Services::instance->PostMandarRetoVisto(r.idReto);
    if (ZebAnalytics::instance) ZebAnalytics::instance->BotonVerResultadosReto();
    // This has to come last: r refers to this same data, and the window and the server call read
    // from it.
    fila.reto = ranking::DatosReto{};
}
