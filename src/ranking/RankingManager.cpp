/*
 * Turns the kept ranking summary into vectors of rows, hands those vectors to the three list views
 * and shows the parts that belong to the active tab. Rellena rebuilds the world and country rows,
 * while MuestraAmigos joins two friend sources that arrive separately; both end in Pinta. The
 * vectors are members that the lists and row callbacks point at, so they are refilled in place.
 * Open connects those callbacks before the first fill, and routines run the timed parts:
 * countdown, scroll, floating row and friend-code message.
 */
#include "ranking/RankingManager.h"

#include <algorithm>

#include "backend/PreferenceKeys.h"
#include "backend/ReplyJson.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "progression/PantallaPendiente.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

namespace {

namespace pal = lm::palette;

using pantalla::Boton;
using pantalla::Escribe;
using pantalla::Mostrar;

// A missing dictionary entry falls back to the built-in format, so the countdown still has
// something to fill in.
std::string Formato() {
    const std::string* f = I18NDictionary::Get("formatoCuentaAtras");
    return f ? *f : std::string(ranking::kFormatoCuentaAtras);
}

// A panel set up without the scene's challenge windows tells the player instead of doing nothing.
void VentanaPendiente(const char* ventana) {
    lm::Log::Info("RankingManager: the window ", ventana, " is not in this build");
    PantallaPendiente::Aviso(I18NDictionary::GetText("pantallaNoDisponible"));
}

// The static default state gives callers a reference that stays valid when there are no services,
// so they can read it without a null test.
const player::RankingState& Resumen() {
    static const player::RankingState vacio;
    return Services::instance ? Services::instance->Ranking() : vacio;
}

}  // namespace

RankingManager::RankingManager(int tipo, lm::Node* panelNode) : tipoDeRanking(tipo), panel(panelNode) {}

// Connects the row callbacks before any row is shown. The friends list is bound to listaAmigos at
// once, even while it is empty, and is filled later by MuestraAmigos.
void RankingManager::Open() {
    Services* s = Services::instance;
    EnlazaLista(contentWorld, rankingGlobal);
    EnlazaLista(contentCountry, rankingPais);
    EnlazaLista(contentFriend, listaAmigos);
    contentFriend.Muestra(&listaAmigos, true, s ? s->Profile().user : "");
    Rellena();
    // Rellena keeps the tab that was active, so the world tab is chosen here explicitly.
    Pinta(Pestana::Mundo);
    StartRoutine(ScrollToUser(), "ScrollToUser");
    Mostrar(jugarOtraVez, s && s->Match().rankingDesdeJugar);
    if (s) s->SetRankingDesdeJugar(false);
}

// Building the rows anew discards their challenge states, so they are painted again from the kept
// challenge lists before the views receive the rows. Any tipoDeRanking other than 0 reads the
// monthly data.
void RankingManager::Rellena() {
    Services* s = Services::instance;
    Cabecera();
    const player::RankingState& r = Resumen();
    const bool semanal = tipoDeRanking == 0;
    // World rows keep the positions sent with them; country rows are numbered 1, 2, 3 in the order
    // they arrive.
    rankingGlobal = ranking::FilasDeLista(semanal ? r.rankingParaSocial : r.rankingParaSocialMensual, false);
    rankingPais = ranking::FilasDeLista(semanal ? r.rankingCountry : r.rankingCountryMensual, true);
    if (s) {
        for (auto* filas : {&rankingGlobal, &rankingPais})
            ranking::PintaRetos(*filas, s->Social().retosHechos, s->Social().retosRecibidos, s->Profile().id);
    }
    const std::string jugador = s ? s->Profile().user : "";
    contentWorld.Muestra(&rankingGlobal, false, jugador);
    contentCountry.Muestra(&rankingPais, false, jugador);
    Mostrar(listaVacia, rankingGlobal.empty());

    finPeriodo = semanal ? r.tiempoFinalSemanal : r.tiempoFinalMensual;
    // A period without an end (type 2) is stored with an end of 0.
    Mostrar(marcoDeTiempo, finPeriodo != 0);
    // The previous countdown is stopped first. Otherwise a second summary would leave two routines
    // writing to time_.
    cuentaAtras.Stop();
    if (finPeriodo != 0) cuentaAtras = StartRoutine(CuentaAtras(), "CuentaAtras");
    FilasPropias();
    Pinta(pestana);
}

// Here Refresca gets no argument; the methods that change row data pass true.
void RankingManager::Update() {
    contentWorld.Refresca();
    contentCountry.Refresca();
    contentFriend.Refresca();
}

// Negative balances are shown as 0. Without services the nodes keep the text they had.
void RankingManager::Cabecera() {
    Services* s = Services::instance;
    if (!s) return;
    Escribe(coinsUser, std::to_string(std::max(0, s->Wallet().userCoins)));
    Escribe(gemas, std::to_string(std::max(0, s->Wallet().usergems)));
    Escribe(copasUser, s->Ranking().copasRanking);
    Escribe(puntosConseguidos, std::to_string(s->Match().tusPuntos));
    Escribe(usosBooster, std::to_string(std::max(0, s->DameUsosBoosterGenerales())));
}

// Fills the player's own rows in the world and country tabs and the floating row, which repeats
// the world data. A summary entry that is not an object means the player has no rank and goes to
// NoRank; an object without points shows "0".
void RankingManager::FilasPropias() {
    Services* s = Services::instance;
    const player::RankingState& r = Resumen();
    const bool semanal = tipoDeRanking == 0;
    const std::string nombre = s ? s->Profile().user : "";
    auto pon = [&](UsuarioRanking& fila, const lm::Json& propia) {
        if (!fila.raiz) return;
        if (!propia.is_object()) {
            fila.NoRank();
            return;
        }
        const std::string puntos = reply::Text(reply::Field(propia, "points"));
        fila.Init(nombre, puntos.empty() ? "0" : puntos, reply::IntOr(reply::Field(propia, "rank"), 0),
                  nombre);
    };
    const lm::Json& mundo = semanal ? r.userGlobalRanking : r.userGlobalRankingMensual;
    pon(usuarioMundo, mundo);
    pon(usuarioPais, semanal ? r.userCountryRanking : r.userCountryRankingMensual);
    pon(objetoUsuario, mundo);
    // ScrollToUser reads these two after its delay. With the fallback of 0 points
    // DesplazaAlJugador answers false, so an unranked player causes no scrolling.
    posicionUser = reply::IntOr(reply::Field(mundo, "rank"), 0);
    puntosUser = reply::Int64Or(reply::Field(mundo, "points"), 0);
}

// The inner lambda refers to the member vector itself, not to a row, because a refill replaces the
// rows. The index is checked at the moment of the press: if row 7 is pressed after the list has
// shrunk to 5 rows, the press is ignored.
void RankingManager::EnlazaLista(ListaRanking& lista, std::vector<ranking::FilaRanking>& filas) {
    auto fila = [&filas](size_t i) -> ranking::FilaRanking* {
        return i < filas.size() ? &filas[i] : nullptr;
    };
    lista.onRetar = [this, fila](size_t i) {
        if (auto* f = fila(i)) IniciarReto(*f);
    };
    lista.onAceptar = [this, fila](size_t i) {
        if (auto* f = fila(i)) AceptarReto(*f);
    };
    lista.onResultados = [this, fila](size_t i) {
        if (auto* f = fila(i)) VerResultados(*f);
    };
}

// Stores the tab and derives the visibility of the lists, the own rows and the empty-list messages
// from it. It must run again whenever rankingGlobal or listaAmigos changes, since the messages
// depend on whether those are empty.
void RankingManager::Pinta(Pestana cual) {
    pestana = cual;
    const std::pair<lm::Node*, Pestana> tabs[] = {
        {friendsButton, Pestana::Amigos}, {countryButton, Pestana::Pais}, {worldButton, Pestana::Mundo}};
    for (auto [boton, de] : tabs)
        if (boton && boton->image)
            boton->image->color = de == cual ? pal::kButtonPrimary : pal::kPanelDarkEdge;
    Mostrar(contentFriend.scroll, cual == Pestana::Amigos);
    Mostrar(contentCountry.scroll, cual == Pestana::Pais);
    Mostrar(contentWorld.scroll, cual == Pestana::Mundo);
    Mostrar(usuarioMundo.raiz, cual == Pestana::Mundo);
    Mostrar(usuarioPais.raiz, cual == Pestana::Pais);
    // Rellena also sets this node, but without regard to the tab; the call to Pinta at its end
    // hides it again outside the world tab.
    Mostrar(listaVacia, cual == Pestana::Mundo && rankingGlobal.empty());
    const bool amigos = cual == Pestana::Amigos;
    Mostrar(hayAmigos, amigos && !listaAmigos.empty());
    Mostrar(noHayAmigos, amigos && listaAmigos.empty());
}

void RankingManager::ShowFriends() {
    Boton();
    Pinta(Pestana::Amigos);
}

void RankingManager::ShowCountry() {
    Boton();
    Pinta(Pestana::Pais);
}

void RankingManager::ShowWorld() {
    Boton();
    Pinta(Pestana::Mundo);
}

void RankingManager::Salir() {
    Boton();
    if (Services::instance) Services::instance->VeALaIslaQueToque();
}

void RankingManager::JugarOtraPartida() {
    Boton();
    PantallaPendiente::Abrir(screens::kModalidad);
}

void RankingManager::IrATienda() {
    Boton();
    PantallaPendiente::Abrir(screens::kTiendaBoosters);
}

// Takes the highest world row that has no challenge under way and is not the player. If rows 0 and
// 1 are already challenged and row 2 is the player, row 3 is chosen. With no such row, nothing
// opens.
void RankingManager::BuscarRival() {
    Boton();
    const std::string yo = Services::instance ? Services::instance->Profile().id : "";
    const int libre = ranking::PrimeraFilaLibre(rankingGlobal, yo);
    if (libre >= 0) IniciarReto(rankingGlobal[static_cast<size_t>(libre)]);
}

void RankingManager::IniciarReto(const ranking::FilaRanking& fila) {
    if (acciones)
        acciones->IniciarReto(fila);
    else
        VentanaPendiente("VentanaRetar");
}

void RankingManager::AceptarReto(const ranking::FilaRanking& fila) {
    if (acciones)
        acciones->AceptarReto(fila);
    else
        VentanaPendiente("VentanaAceptarReto");
}

// The row is passed as a mutable reference, unlike in the other two actions. All three lists are
// refreshed afterwards, because the same person can have a row in more than one of them.
void RankingManager::VerResultados(ranking::FilaRanking& fila) {
    if (!acciones) {
        VentanaPendiente("VentanaResultadosRetos");
        return;
    }
    acciones->VerResultados(fila);
    contentWorld.Refresca(true);
    contentCountry.Refresca(true);
    contentFriend.Refresca(true);
}

// Replaces only the game's half of the friends. The network half stays in amigosRed, so the two
// replies can arrive in either order.
void RankingManager::ObtenerListaDeAmigosCB() {
    Services* s = Services::instance;
    if (!s) return;
    amigosDelJuego = ranking::FilasDeLista(s->Social().listaDeAmigos, false);
    MuestraAmigos();
}

void RankingManager::AmigosRedSocial(std::vector<ranking::FilaRanking> filas) {
    amigosRed = std::move(filas);
    MuestraAmigos();
}

// Writes to amigosRed rather than to listaAmigos, because MuestraAmigos rebuilds the joined list
// and would lose a change made only there. Once the userID is known, a friend who is already among
// the game's own friends is recognised and no longer appears twice.
void RankingManager::AsignaPuntosSocial(const std::string& idRed, int points, const std::string& userId) {
    for (auto& amigo : amigosRed)
        if (ranking::MismoUsuario(amigo.idRed, idRed)) {
            amigo.userID = userId;
            amigo.puntos = std::to_string(points);
        }
    MuestraAmigos();
}

// The path goes into amigosRed so that it survives the next join, and into listaAmigos so that it
// shows now without a new join.
void RankingManager::FotoAmigoRed(const std::string& idRed, const std::string& path) {
    for (auto* filas : {&amigosRed, &listaAmigos})
        for (auto& amigo : *filas)
            if (ranking::MismoUsuario(amigo.idRed, idRed)) amigo.foto = path;
    contentFriend.Refresca(true);
}

// Joins both friend sources afresh, then adapts the copy for display; the sources themselves stay
// unchanged.
void RankingManager::MuestraAmigos() {
    Services* s = Services::instance;
    listaAmigos = ranking::UneAmigos(amigosDelJuego, amigosRed);
    const std::string yo = s ? s->Profile().id : "";
    for (auto& amigo : listaAmigos) {
        // Friends are not ranked among themselves, so any position brought from the game's list is
        // dropped.
        amigo.posicion = 0;
        // A network friend who is the player, or not yet a game account, cannot be challenged.
        if (ranking::MismoUsuario(amigo.userID, yo)) amigo.userID.clear();
        // Joined rows take their challenge state from the world row of the same user. An empty
        // userID matches nobody, so the rows cleared just above take none.
        for (const auto& mundo : rankingGlobal)
            if (ranking::MismoUsuario(mundo.userID, amigo.userID)) amigo.reto = mundo.reto;
    }
    contentFriend.Muestra(&listaAmigos, true, s ? s->Profile().user : "");
    Pinta(pestana);
}

void RankingManager::OrganizaRetos() {
    Services* s = Services::instance;
    if (!s) return;
    const auto& social = s->Social();
    for (auto* filas : {&rankingGlobal, &rankingPais, &listaAmigos})
        ranking::PintaRetos(*filas, social.retosHechos, social.retosRecibidos, s->Profile().id);
    contentWorld.Refresca(true);
    contentCountry.Refresca(true);
    contentFriend.Refresca(true);
}

// 0 selects the success text, 1 the failure text and any other value the already-added text. The
// running message is stopped first: with a timeWait of 1, a result arriving 0.6 seconds after
// another would otherwise be hidden 0.4 seconds later by the older routine.
void RankingManager::CodigoAmigo(int resultado) {
    lm::Node* texto = resultado == 0 ? textoCorrecto : resultado == 1 ? textoFallo : textoYaAgregado;
    codigoAmigo.Stop();
    codigoAmigo = StartRoutine(MuestraCodigo(texto), "CodigoAmigo");
}

lm::Routine RankingManager::MuestraCodigo(lm::Node* texto) {
    for (lm::Node* n : {textoCorrecto, textoFallo, textoYaAgregado})
        Mostrar(n, n == texto);
    Mostrar(ventanaCodigoAmigo, true);
    co_await lm::WaitSeconds(timeWait);
    Mostrar(ventanaCodigoAmigo, false);
}

std::string RankingManager::TextoCuentaAtras() const {
    const int64_t ahora = Services::instance ? Services::instance->Timestamp() : 0;
    return ranking::CuentaAtras(finPeriodo, ahora, Formato());
}

// Writes the text before testing for the end, so the last text written is the one with zero time
// left.
lm::Routine RankingManager::CuentaAtras() {
    for (;;) {
        Escribe(time_, TextoCuentaAtras());
        // Without services the current time is taken as the end itself, so the routine writes once
        // and stops instead of looping.
        const int64_t ahora = Services::instance ? Services::instance->Timestamp() : finPeriodo;
        if (finPeriodo - ahora <= 0) co_return;
        co_await lm::WaitSeconds(1);
    }
}

lm::Routine RankingManager::ScrollToUser() {
    co_await lm::WaitSeconds(0.5f);
    // The first row's position need not be 1, so the player's index is measured from it. With a
    // first position of 1 and the player in position 12, the index is 11.
    const int primera = rankingGlobal.empty() ? 0 : rankingGlobal.front().posicion;
    const int indice = ranking::IndiceDelJugador(posicionUser, primera, rankingGlobal.size());
    // Started before the test below, so the floating row plays its part even when the list does
    // not scroll.
    StartRoutine(FilaFlotante(indice), "FilaFlotante");
    if (!ranking::DesplazaAlJugador(puntosUser, posicionUser) || indice < 0) co_return;
    lm::ScrollViewComponent& vista = *contentWorld.scroll->scroll;
    const float desde = vista.offset.y;
    const float hasta = contentWorld.OffsetDeFila(indice);
    // Moves the offset in a straight line over 1.5 seconds: from 0 to 500, it stands at 250 after
    // 0.75 seconds. FilaFlotante waits for this same duration, so the two must change together.
    for (float t = 0; t < 1.5f; t += lm::Time::DeltaTime()) {
        vista.offset.y = desde + (hasta - desde) * (t / 1.5f);
        co_await lm::NextFrame();
    }
    // A row above the player's stays in view, so the player sees who to beat.
    vista.offset.y = std::max(0.0f, hasta - 106);
}

lm::Routine RankingManager::FilaFlotante(int indice) {
    lm::Node* flotante = objetoUsuario.raiz;
    if (!flotante) co_return;
    // With one row or none there is no place to fly to, so the floating row is simply hidden.
    if (rankingGlobal.size() <= 1 || !flotante->ActiveSelf()) {
        flotante->SetActive(false);
        co_return;
    }
    lm::Tweens::Scale(flotante, 1.2f, 0.5f);
    co_await lm::WaitSeconds(1.5f);
    co_await lm::NextFrame();  // the scroll to the player has ended: the row's height is final
    float destino = flotante->position.y;
    if (indice >= 0) {
        const lm::Node* scroll = contentWorld.scroll;
        // The node's position is its centre and y grows downwards, so the top edge is half a
        // height less: a centre of 400 and a height of 600 give 100.
        const float arriba = scroll->position.y - scroll->size.y / 2;
        // Half a row is added to aim at the row's centre, and the scroll offset is subtracted
        // because it moves the content up. Index 11 lies 11.5 row heights below the top of the
        // content.
        destino =
            arriba + UsuarioRanking::kAlto * (static_cast<float>(indice) + 0.5f) - scroll->scroll->offset.y;
        // A row scrolled out of view would give a height outside the list, so the target is held
        // at the nearer edge.
        destino = std::clamp(destino, arriba, arriba + scroll->size.y);
    }
    lm::Tweens::MoveY(flotante, destino, 1);
    lm::Tweens::Scale(flotante, 1.0f, 0.5f);
    co_await lm::WaitSeconds(1);
    // The pointer is captured by value because this routine, and its local variables, are gone
    // before the fade completes.
    lm::Tweens::Fade(flotante, 0, 0.5f).OnComplete([flotante] { flotante->SetActive(false); });
}
