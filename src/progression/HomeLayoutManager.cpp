/*
 * Drives the social home: Open finds the nodes and binds the buttons, Start draws what Services
 * already holds and then asks for the ranking and the challenges. SetRankingData and CheckRetos
 * bring newer data in, and both go through RellenaRanking, which rebuilds the rows, the two
 * challenge cards, the layout and the list in that order. The rows live in rankingGlobal, and
 * tarjetas points into them by index, so the two must be renewed together. Taps on rows and cards
 * end in acciones, which opens the challenge windows.
 */
#include "progression/HomeLayoutManager.h"

#include <algorithm>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "progression/HomeIslandManager.h"
#include "progression/PantallaPendiente.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAnalytics.h"

namespace {

using pantalla::Boton;

ZebAnalytics* Analytics() {
    return ZebAnalytics::instance;
}

using pantalla::Escribe;
using pantalla::Mostrar;

// Negative amounts are drawn as zero: -5 gives "0".
std::string Cantidad(int valor) {
    return std::to_string(std::max(0, valor));
}

}  // namespace

void HomeLayoutManager::Open() {
    coinsUsuario = Nodo("barraSuperior/coinsUsuarioPill/coinsUsuario");
    gemasUsuario = Nodo("barraSuperior/gemasUsuarioPill/gemasUsuario");
    usosBooster = Nodo("barraSuperior/usosBoosterPill/usosBooster");
    copasUsuario = Nodo("barraSuperior/copasUsuarioPill/copasUsuario");
    nombreUsuarioMenu = Nodo("barraSuperior/nombreUsuarioMenu");
    imagenUsuario = Nodo("barraSuperior/avatarButton/imagenUsuario");
    idUsuario = Nodo("menu/panel/idUsuario");
    menu = Nodo("menu");
    ajustes = Nodo("ajustes");
    dailyButton = Nodo("dailyButton");
    notifDaily = Nodo("dailyButton/notifDaily");
    dailyGame = Nodo("dailyGame");
    dailyGameTexto = Nodo("dailyGame/texto");
    imagenRivalPartidaDelDia = Nodo("dailyGame/imagenRivalPartidaDelDiaMarco/imagenRivalPartidaDelDia");
    imagenRival = Nodo("buscarRivalCard/imagenRivalMarco/imagenRival");
    yourTurn = Nodo("yourTurn");
    yourTurnName = Nodo("yourTurn/yourTurnName");
    yourMatch = Nodo("yourTurn/yourMatch");
    yourResults = Nodo("yourResults");
    yourResultsName = Nodo("yourResults/yourResultsName");
    // Linked here so that the panel is known before Start calls SetBotonesAjustes.
    ajustesMenu.Enlaza(Nodo("ajustes/panel"));
    BindButtons();
    EnlazaFilas();
}

void HomeLayoutManager::BindButtons() {
    // A path with no node is skipped, so a layout that lacks a button still opens.
    auto bind = [this](const std::string& ruta, std::function<void()> fn) {
        if (lm::Node* n = Nodo(ruta)) n->Button().onClick = std::move(fn);
    };
    bind("barraSuperior/avatarButton", [this] { AbrirMenu(); });
    bind("menuButton", [this] { AbrirMenu(); });
    bind("menu/panel/cerrar", [this] { CerrarMenu(); });
    bind("menu/panel/ajustesButton", [this] { AbrirJustes(); });
    bind("menu/panel/privacidadButton", [this] { PoliticaPrivacidad(); });
    bind("menu/panel/terminosButton", [this] { Terminos(); });
    bind("menu/panel/licenciasButton", [this] { Licencias(); });
    bind("ajustes/panel/cerrar", [this] { CerrarAjustes(); });
    bind("ajustes/panel/aceptar", [this] { CerrarAjustes(); });
    bind("barraSuperior/coinsUsuarioPill/mas", [this] {
        Click_coins();
        Tienda();
    });
    bind("barraSuperior/gemasUsuarioPill/mas", [this] {
        Click_gemas();
        Tienda();
    });
    bind("dailyButton", [this] { DailyPopup(); });
    bind("dailyGame/jugar", [this] { DailyGame(); });
    bind("yourTurn/yourMatch", [this] { AceptarReto(); });
    bind("yourResults/ver", [this] { ShowResults(); });
    bind("buscarRivalCard/buscar", [this] { BuscarRival(); });
    bind("barraInferior/tiendaButton", [this] {
        Click_tienda();
        Tienda();
    });
    bind("barraInferior/rankingButton", [this] { Ranking(); });
    bind("barraInferior/socialButton", [this] { Social(); });
    bind("barraInferior/islaButton", [this] { GetIsla(); });
}

void HomeLayoutManager::EnlazaFilas() {
    // Rows are looked up by index at the moment of the tap, because RellenaRanking replaces the
    // vector's contents and a stored pointer would go stale. An index past the end of a shorter
    // new list gives null and the tap does nothing.
    auto fila = [this](size_t i) -> ranking::FilaRanking* {
        return i < rankingGlobal.size() ? &rankingGlobal[i] : nullptr;
    };
    amigoParent.onRetar = [this, fila](size_t i) {
        if (auto* f = fila(i)) acciones.IniciarReto(*f);
    };
    amigoParent.onAceptar = [this, fila](size_t i) {
        if (auto* f = fila(i)) acciones.AceptarReto(*f);
    };
    amigoParent.onResultados = [this, fila](size_t i) {
        if (auto* f = fila(i)) acciones.VerResultados(*f);
        amigoParent.Refresca(true);
    };
}

void HomeLayoutManager::Start() {
    Services* s = Services::instance;
    UpdateCoins();
    // Must be found before CompruebaDailyReward runs below, which may hide this window or open it.
    ventanaDaily = Nodo("ventanaDaily");  // added by the daily prize's own screen code, when built
    if (s) {
        Escribe(nombreUsuarioMenu, s->Profile().user);
        Escribe(idUsuario, I18NDictionary::GetText("tuId") + ": " + s->Profile().id);
        Escribe(copasUsuario, s->Ranking().copasRanking);
        if (imagenUsuario && !s->Profile().userImage.empty()) {
            imagenUsuario->Image().picture = s->Profile().userImage;
            imagenUsuario->image->shape = lm::Shape::Ellipse;
        }
    }
    ajustesMenu.SetBotonesAjustes();
    // Without Services the daily card stays hidden, as its timer and state are unknown.
    Mostrar(dailyGame,
            s && home_layout::MuestraDailyGame(s->Profile().dailyGameTimer, s->Profile().dailyNotDone));
    CompruebaDailyReward();
    // Nothing is known of the player's challenges until the lists arrive.
    Mostrar(yourResults, false);
    Mostrar(yourTurn, false);
    // With Services present this repaints both cards from the lists already held; without it the
    // call returns at once and they stay hidden.
    RellenaRanking();
    fotos.PideRival(imagenRival);
    fotos.PideRivalDiario(imagenRivalPartidaDelDia, home_layout::DiaDelMes(s ? s->Timestamp() : 0));
    if (s) {
        // Requested last, when the screen is already drawn from the held data, so the replies
        // update a complete layout.
        s->GetRanking(true);
        s->GetRetos();
    }
}

void HomeLayoutManager::Update() {
    amigoParent.Refresca();
}

// ---- Rows and cards ----

void HomeLayoutManager::RellenaRanking() {
    Services* s = Services::instance;
    if (!s) return;
    // Rebuilt from the summary on every call, so a second reply never doubles the rows.
    rankingGlobal = ranking::FilasDeLista(s->Ranking().rankingParaSocial, false);
    // Marks the challenges on the new rows, which start without them; BuscarRival, DailyGame and
    // ShowResults rely on that state. PintaTarjetas then decides which cards show, and Recoloca
    // has to follow it because it gives room to active nodes alone.
    ranking::PintaRetos(rankingGlobal, s->Social().retosHechos, s->Social().retosRecibidos, s->Profile().id);
    PintaTarjetas();
    Recoloca();
    amigoParent.Muestra(&rankingGlobal, false, s->Profile().user);
    Mostrar(listaVacia, rankingGlobal.empty());
}

// Positions are node centres and y is the top edge of the next free slot, growing downwards. With
// a daily card 200 high, its centre goes to -650 + 100 = -550 and the next slot starts at -650 +
// 200 + 20 = -430. A hidden card takes no room and leaves no gap.
void HomeLayoutManager::Recoloca() {
    constexpr float kHueco = 20, kFinLista = 770;
    float y = -650;
    auto apila = [&y](lm::Node* n) {
        if (!n || !n->ActiveSelf()) return;
        n->position.y = y + n->size.y / 2;
        y += n->size.y + kHueco;
    };
    apila(dailyGame);
    // The two challenge cards share one slot, so both get the same position and the height is
    // added once, taken from yourTurn, whichever of them shows.
    if (yourTurn && yourResults && (yourTurn->ActiveSelf() || yourResults->ActiveSelf())) {
        yourTurn->position.y = yourResults->position.y = y + yourTurn->size.y / 2;
        y += yourTurn->size.y + kHueco;
    }
    apila(Nodo("buscarRivalCard"));
    apila(Nodo("rankingTitulo"));
    lm::Node* lista = amigoParent.scroll;
    if (!lista) return;
    // The list fills what is left down to 770: if the cards end at y = 250, it is 520 high and
    // centred on 510.
    lista->size.y = kFinLista - y;
    lista->position.y = (y + kFinLista) / 2;
    for (lm::Node* n : {Nodo("fondoLista"), listaVacia})
        if (n) n->position.y = lista->position.y;
    // Same centre but 20 taller, so the background stands out 10 above and 10 below the list.
    if (lm::Node* fondo = Nodo("fondoLista")) fondo->size.y = lista->size.y + 20;
}

void HomeLayoutManager::PintaTarjetas() {
    Services* s = Services::instance;
    // Has to come before AmigoReto, which reads the row index from tarjetas. One name serves both
    // cards, since tarjetas holds a single row.
    tarjetas = home_layout::LeeTarjetas(rankingGlobal, s ? s->Social().retosRecibidos : lm::Json());
    const ranking::FilaRanking* reto = AmigoReto();
    const std::string nombre = reto ? reto->nombre : "";
    Mostrar(yourTurn, tarjetas.yourTurn);
    Mostrar(yourMatch, tarjetas.yourMatch);
    Escribe(yourTurnName, nombre);
    Mostrar(yourResults, tarjetas.yourResults);
    Escribe(yourResultsName, nombre);
}

// Null when no card is showing a challenge or its index no longer fits the rows. The pointer holds
// until the rows are next rebuilt, so callers use it at once and don't keep it.
ranking::FilaRanking* HomeLayoutManager::AmigoReto() {
    if (!tarjetas.fila || *tarjetas.fila >= rankingGlobal.size()) return nullptr;
    return &rankingGlobal[*tarjetas.fila];
}

void HomeLayoutManager::SetRankingData() {
    Services* s = Services::instance;
    if (s) Escribe(copasUsuario, s->Ranking().copasRanking);
    UpdateCoins();
    RellenaRanking();
    // Asks for the challenges after the ranking, since they are matched to its rows by user.
    if (s) s->GetRetos();
}

void HomeLayoutManager::CheckRetos() {
    // Repaints without asking for anything, so a challenge update does not set off another
    // request.
    RellenaRanking();
}

// ---- Daily prize ----

void HomeLayoutManager::CompruebaDailyReward() {
    // The button's check first: it hides the window, which the daily prize below may just have opened.
    CompruebaDailyButton();
    Services* s = Services::instance;
    if (s && s->Profile().dailyBonusActive) {
        Mostrar(notifDaily, true);
        Escribe(notifDaily ? notifDaily->Child("Text") : nullptr, "1");
        // The same test as in DailyPopup, so the call here takes its window branch and does not
        // leave for another screen. The badge reads "1" while a prize is waiting and "2" once the
        // window has been opened this way.
        if (pref::marcador.Get() == 1 && pref::yaPuedesDaily.Get() > 0) {
            DailyPopup();
            Escribe(notifDaily ? notifDaily->Child("Text") : nullptr, "2");
        }
    }
}

void HomeLayoutManager::CompruebaDailyButton() {
    Services* s = Services::instance;
    if (!s) return;
    // With dailyVecesMostrado at 0 the button follows dailyBonusActive. At 2 it still does, but
    // the window is closed; at 1, 3 or more the button is hidden whatever the bonus says.
    if (s->Profile().dailyVecesMostrado <= 0) {
        Mostrar(dailyButton, s->Profile().dailyBonusActive);
    } else {
        Mostrar(dailyButton, s->Profile().dailyVecesMostrado == 2 && s->Profile().dailyBonusActive);
        Mostrar(ventanaDaily, false);
    }
}

void HomeLayoutManager::DailyPopup() {
    if (Analytics()) Analytics()->Click_daily_spin();
    if (pref::marcador.Get() == 1 && pref::yaPuedesDaily.Get() > 0) {
        // Here the daily prize needs no video first: the window opens at once.
        if (ventanaDaily) {
            ventanaDaily->SetActive(true);
            ventanaDaily->SetAsLastSibling();
        } else {
            lm::Log::Info("HomeLayoutManager: this build has no daily prize window");
            PantallaPendiente::Aviso(I18NDictionary::GetText("pantallaNoDisponible"));
        }
        return;
    }
    // In the other cases the prize is reached through its own screen.
    PantallaPendiente::Abrir(screens::kRuleta);
}

// ---- Challenges ----

void HomeLayoutManager::BuscarRival() {
    // Rebuilt first so that the choice below sees the latest challenge states.
    RellenaRanking();
    const std::string yo = Services::instance ? Services::instance->Profile().id : "";
    // Takes the first free row in ranking order, unlike DailyGame, which draws one at random.
    for (const ranking::FilaRanking& fila : rankingGlobal)
        if (home_layout::FilaLibre(fila, yo)) {
            acciones.IniciarReto(fila);
            return;
        }
    Boton();
    PantallaPendiente::Aviso(I18NDictionary::GetText("sinRivalLibre"));
}

void HomeLayoutManager::DailyGame() {
    // The rebuild has to come before the draw, because the result is an index into these same
    // rows.
    RellenaRanking();
    const std::string yo = Services::instance ? Services::instance->Profile().id : "";
    const std::optional<size_t> rival =
        home_layout::EligeRivalDiario(rankingGlobal, yo, lm::Random::Shared());
    if (!rival) {
        // Nobody can be challenged today: the card says so and nothing opens.
        Boton();
        Escribe(dailyGameTexto, I18NDictionary::GetText("sinRivalLibre"));
        return;
    }
    // The second argument sets the daily game apart from challenges started from a row or from
    // BuscarRival, which leave it out.
    acciones.IniciarReto(rankingGlobal[*rival], true);
}

void HomeLayoutManager::AceptarReto() {
    if (ranking::FilaRanking* reto = AmigoReto()) acciones.AceptarReto(*reto);
}

void HomeLayoutManager::ShowResults() {
    ranking::FilaRanking* reto = AmigoReto();
    // A card kept from older data may point to a row whose results are not ready; the tap is then
    // ignored.
    if (!reto || reto->reto.estado != ranking::EstadoReto::ResultadosDisponibles) return;
    acciones.VerResultados(*reto);
    Mostrar(yourResults, false);
    Mostrar(yourTurn, false);
    // Clearing this makes AmigoReto return null, so a second tap on either card finds no challenge
    // until the next repaint.
    tarjetas = {};
    // The row offers a new challenge now; the lists the server sends next no longer hold this one.
    Recoloca();
    // Shows the rows as they are instead of calling RellenaRanking, which would paint the cards
    // again from the lists still held.
    if (Services::instance) amigoParent.Muestra(&rankingGlobal, false, Services::instance->Profile().user);
}

// ---- Menu, settings and the other screens ----

void HomeLayoutManager::AbrirMenu() {
    Boton();
    if (Analytics()) Analytics()->Click_menu();
    Mostrar(menu, true);
}

void HomeLayoutManager::CerrarMenu() {
    Boton();
    Mostrar(menu, false);
}

void HomeLayoutManager::AbrirJustes() {
    Boton();
    Mostrar(menu, false);
    Mostrar(ajustes, true);
}

void HomeLayoutManager::CerrarAjustes() {
    Boton();
    Mostrar(ajustes, false);
    // Runs after the panel is hidden, when the player has finished with the switches and arrows.
    ajustesMenu.CompruebaSiRecaergaEscena();
}

void HomeLayoutManager::PoliticaPrivacidad() {
    // Reads the island overlay's constant, so both homes share the address; a value set in that
    // overlay's urlPrivacidad member has no effect here.
    lm::Device::OpenURL(HomeIslandManager::kUrlPrivacidad);
}
void HomeLayoutManager::Terminos() {
    lm::Device::OpenURL(HomeIslandManager::kUrlTerminos);
}
void HomeLayoutManager::Licencias() {
    lm::Device::OpenURL(HomeIslandManager::kUrlEmpresa);
}

void HomeLayoutManager::Click_tienda() {
    if (Analytics()) Analytics()->Click_tienda();
}
void HomeLayoutManager::Click_gemas() {
    if (Analytics()) Analytics()->Click_gemas();
}
void HomeLayoutManager::Click_coins() {
    if (Analytics()) Analytics()->Click_coins();
}

// Three buttons lead here, so each one records its own click before the call; this method cannot
// tell them apart.
void HomeLayoutManager::Tienda() {
    Boton();
    PantallaPendiente::Abrir(screens::kTiendaBoosters);
}

void HomeLayoutManager::Ranking() {
    Boton();
    if (Analytics()) Analytics()->Click_Ranking();
    PantallaPendiente::Abrir(screens::kRanking);
}

void HomeLayoutManager::Social() {
    Boton();
    if (Analytics()) Analytics()->SeccionSocial();
    PantallaPendiente::Abrir(screens::kSocial);
}

void HomeLayoutManager::GetIsla() {
    Boton();
    // The choice of island is left to Services; this screen passes no island of its own.
    if (Services::instance) Services::instance->VeALaIslaQueToque();
}

void HomeLayoutManager::UpdateCoins() {
    Services* s = Services::instance;
    if (!s) return;
    Escribe(coinsUsuario, Cantidad(s->Wallet().userCoins));
    Escribe(gemasUsuario, Cantidad(s->Wallet().usergems));
    Escribe(usosBooster, Cantidad(s->Boosters().usosBooster));
}
