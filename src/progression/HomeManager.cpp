/*
 * Binds the classic home's buttons, shows the player's data and carries two requests from a tap to
 * the next screen. Play and the card buttons raise a waiting flag, ask the backend, and leave the
 * screen when the matching callback finds its flag still up; otherwise the reply is dropped. The
 * same flags block a second tap and disable the card buttons, and a timed routine lowers them when
 * no reply comes. The choices are stored in preferences before the next screen is loaded. Services
 * may be absent, in which case the screen falls back on zero coins and casino 1.
 */
#include "progression/HomeManager.h"

#include <algorithm>

#include "backend/PreferenceKeys.h"
#include "backend/ReplyJson.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "economy/EventosTemporales.h"
#include "match/PauseManager.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "progression/HomeClasicoLayout.h"
#include "progression/PantallaPendiente.h"
#include "progression/ReglasHome.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/ZebAds.h"
#include "services/ZebAnalytics.h"
#include "social/SocialZeb.h"

namespace {

using pantalla::Boton;
using pantalla::Escribe;
using pantalla::Interactivo;
using pantalla::Mostrar;

// An earlier tween on the node is killed first, since it would go on writing the opacity while the
// new fade runs. The fade restarts from 0 even when the node was already partly visible.
void FundeDesde0(lm::Node* n, float segundos) {
    if (!n) return;
    lm::Tweens::KillTarget(n);
    n->SetActive(true);
    n->opacity = 0;
    lm::Tweens::Fade(n, 1, segundos);
}

// The match set-up a casino's card count costs and pays, from its match configuration.
const lm::Json& Item(int casino, int cartones) {
    // Static because the function returns a reference: an empty value made on the stack would be
    // gone by the time the caller read it.
    static const lm::Json nada;
    if (!Services::instance) return nada;
    // Card counts start at 1 and entries at 0, so 3 cards read entry 2. The clamp sends 0 to entry
    // 0 as well; without it, -1 would turn into a huge size_t.
    return reply::At(Services::instance->GetMatchConfig(casino),
                     static_cast<size_t>(std::max(cartones - 1, 0)));
}

// A field that is absent reads as 0, so a missing cost looks like a free match. Callers must check
// separately that the card count is offered.
int Campo(const lm::Json& item, const char* campo) {
    return reply::IntOr(reply::Field(item, campo), 0);
}

}  // namespace

void HomeManager::Open() {
    // The lambda holds this controller, so the pause menu must not call it after the controller is
    // gone.
    if (auto* pausa = SceneController<PauseManager>())
        pausa->Conecta({.comoJugar = [this] { ActivaTutorial(); }});
    // A path that finds no node is skipped silently, so a mistyped path shows up as a button that
    // does nothing. The action is assigned, not added, so binding twice does not run it twice.
    auto bind = [this](const std::string& path, std::function<void()> accion) {
        if (lm::Node* n = Nodo(path)) n->Button().onClick = std::move(accion);
    };
    bind("playButton", [this] { TipoPartida(0); });
    // k is captured by value: the action runs long after the loop has ended, when a reference to k
    // would be dangling.
    for (int k = 1; k <= 3; ++k)
        bind("cartones/carton" + std::to_string(k), [this, k] { NumeroCartones(k); });
    bind("videoButton", [this] { VerVideo(); });
    bind("dailyReward", [this] { AbrirPremioDiario(); });
    bind("barra/desplegableButton", [this] { AbrirDesplegable(); });
    // The drop-down's outer node closes it, while the entries under its panel have actions of
    // their own.
    bind("desplegable", [this] { CerrarDeslegable(); });
    bind("desplegable/panel/rankingButton", [this] { EnterRanking(); });
    bind("desplegable/panel/tiendaButton", [this] { IrATienda(); });
    bind("desplegable/panel/tragaperrasButton", [this] { IrATragaperras(); });
    bind("desplegable/panel/marcadoresButton", [this] { MuestraRanking(); });
    bind("desplegable/panel/ajustesButton", [this] { ActivaAjustes(); });
    for (const char* codigo : {"es", "en", "fr"}) {
        const std::string c = codigo;
        bind("desplegable/panel/idioma_" + c, [this, c] { CambiarIdioma(c); });
    }
    bind("popUpVideo/panel/verVideo", [this] { VerVideo(); });
    bind("popUpVideo/panel/cerrar", [this] { CerrarPopUpVideo(); });
    bind("tutorial/siguiente", [this] { SiguienteTutorial(); });
}

void HomeManager::Start() {
    if (SoundManager::instance) SoundManager::instance->PlayIntro();
    AplicaTemporada();
    // Also runs after a language change, because CambiarIdioma loads this screen again.
    pref::sesiones.Set(reglas_home::SesionesAlAbrir(pref::sesiones.Get()));
    SetUserData();
    // With services present, UpdateCoins has already done this. Without them SetUserData returns
    // early, and this call is what hides the card group.
    PreparaCartones();
    // Local reminders are not scheduled: this build's push service schedules no local notifications.
    Services* s = Services::instance;
    // Shown up to a count of 2 and hidden from 3 on, or whenever the bonus is not active.
    Mostrar(Nodo("dailyReward"), s && s->Profile().dailyBonusActive && s->Profile().dailyVecesMostrado < 3);
}

// Swaps the plain nodes for the themed ones; with neither theme on, nothing is touched and the
// layout's own visibility stands.
void HomeManager::AplicaTemporada() {
    // Christmas wins when both themes are on.
    if (EventosTemporales::NavidadActiva()) {
        Mostrar(Nodo("city"), false);
        Mostrar(Nodo("cityNavidad"), true);
        Mostrar(Nodo("girl"), false);
        lm::Node* chica = Nodo("girlNavidad");
        Mostrar(chica, true);
        // The position is relative to the parent, so it is set after the snowman has been moved
        // under the girl. Both nodes must exist for this.
        if (lm::Node* muneco = Nodo("snowman"); muneco && chica) {
            muneco->SetParent(chica);
            muneco->position = {230, 270};  // on the snow at her side, clear of the card choice
            muneco->SetActive(true);
        }
        Mostrar(Nodo("titulo"), false);
        Mostrar(Nodo("tituloNavidad"), true);
    } else if (EventosTemporales::VeranoActivo()) {
        Mostrar(Nodo("city"), false);
        Mostrar(Nodo("citySummer"), true);
        Mostrar(Nodo("girl"), false);
        Mostrar(Nodo("girlSummer"), true);
    }
}

void HomeManager::SetUserData() {
    Services* s = Services::instance;
    if (!s) return;
    Escribe(Nodo("barra/nombreUsuario"), s->Profile().user);
    UpdateCoins();
    s->GetRanking(true);
    Mostrar(Nodo("videoButton"), s->Remote().homeActive);
    Escribe(Nodo("barra/idUsuario"), I18NDictionary::GetText("tuId") + ": " + s->Profile().id);
    if (s->Wallet().userCoins <= 0 && ZebAnalytics::instance) ZebAnalytics::instance->SinCoins();
}

// A negative balance is shown as 0, but PreparaCartones compares costs with the real value. The
// cards are judged again here because a new balance changes which ones can be paid for.
void HomeManager::UpdateCoins() {
    if (Services* s = Services::instance)
        Escribe(Nodo("barra/coinsUsuarioPill/coinsUsuario"),
                std::to_string(std::max(s->Wallet().userCoins, 0)));
    PreparaCartones();
}

// The floor of 1 covers a player with nothing unlocked yet, for whom the service's number may be
// 0.
int HomeManager::CasinoDelJugador() {
    return Services::instance ? std::max(1, Services::instance->GetUltimoCasinoDesbloquedado()) : 1;
}

// Can be called at any moment: it works out the card group again from the configuration, the
// balance and the waiting flags. A change to one of those needs this call to reach the buttons.
void HomeManager::PreparaCartones() {
    const int casino = CasinoDelJugador();
    const int ofrecidos =
        Services::instance ? static_cast<int>(Services::instance->GetMatchConfig(casino).size()) : 0;
    const int coins = Services::instance ? Services::instance->Wallet().userCoins : 0;
    Mostrar(Nodo("cartones"), ofrecidos > 0);
    for (int k = 1; k <= 3; ++k) {
        lm::Node* b = Nodo("cartones/carton" + std::to_string(k));
        Mostrar(b, k <= ofrecidos);
        const int coste = Campo(Item(casino, k), "coins_to_play");
        Escribe(b ? b->Child("coste") : nullptr, std::to_string(coste));
        // A cost equal to the balance is enough: with 50 coins, a cost of 50 is enabled and 51 is
        // not. The first test matters because a card count with no entry has cost 0 and would pass
        // the coin test.
        Interactivo(b, k <= ofrecidos && coste <= coins && !esperandoPartida && !esperandoIsla);
    }
}

void HomeManager::Entrando() {
    Interactivo(Nodo("playButton"), false);
    Escribe(Nodo("playButton/Text"), I18NDictionary::GetText("entrando"));
    // The timer of an earlier request is stopped, or it could run out in the middle of this one
    // and lower its flags too soon.
    espera.Stop();
    espera = StartRoutine(DevuelveSiNoHayRespuesta(), "DevuelveSiNoHayRespuesta");
}

lm::Routine HomeManager::DevuelveSiNoHayRespuesta() {
    // The margin of 5 seconds lets the client's own timeout pass first; with the fallback of 20
    // the wait is 25 seconds.
    const double limite = Services::instance ? Services::instance->Config().httpTimeoutSeconds : 20.0;
    co_await lm::WaitRealtime(static_cast<float>(limite + 5.0));
    // The flags are read after the wait: a reply that came meanwhile has lowered its flag, and
    // nothing is left to undo.
    if (!esperandoIsla && !esperandoPartida) co_return;
    lm::Log::Warning("Home: no reply to enter the game; play is offered again");
    VuelveAOfrecerJuego();
}

// Undoes Entrando and the fade of the card group. The flags go down first because PreparaCartones
// reads them to enable the buttons.
void HomeManager::VuelveAOfrecerJuego() {
    esperandoIsla = esperandoPartida = false;
    Interactivo(Nodo("playButton"), true);
    Escribe(Nodo("playButton/Text"), I18NDictionary::GetText("jugar"));
    if (lm::Node* c = Nodo("cartones")) {
        // A fade still running would carry on towards 0 and then deactivate the group that is
        // being offered again.
        lm::Tweens::KillTarget(c);
        c->opacity = 1;
    }
    PreparaCartones();
}

void HomeManager::TipoPartida(int tipoPartida) {
    if (esperandoIsla || esperandoPartida) return;
    // Stored before the video offer is considered, so the preference is written even when this tap
    // goes no further than the popup.
    pref::tipoPartida.Set(tipoPartida);
    Services* s = Services::instance;
    if (reglas_home::OfreceVideo(s ? s->Wallet().userCoins : 0)) {
        FundeDesde0(Nodo("popUpVideo"), 0.3f);
        return;
    }
    if (SoundManager::instance) SoundManager::instance->PlayBeginButton();
    Entrando();
    lm::Device::Vibrate();
    // Raised before the request, since IslaRecibida drops a reply that finds it down, and before
    // PreparaCartones, which disables the cards because of it.
    esperandoIsla = true;
    PreparaCartones();
    if (s) s->GetIsland();
}

void HomeManager::IslaRecibida() {
    if (!esperandoIsla) return;
    esperandoIsla = false;
    // Read here and not at the tap, so the casino is taken from the island data that has just come
    // in.
    pref::casinoElegido.Set(CasinoDelJugador());
    screens::Load(screens::kModalidad);
}

void HomeManager::NumeroCartones(int cartones) {
    if (esperandoIsla || esperandoPartida) return;
    Boton();
    pref::numeroCartones.Set(cartones);
    pref::casinoElegido.Set(CasinoDelJugador());
    // Kept for GetMatchCallback, which needs the card count to find the cost and prizes once the
    // match is granted.
    cartonesPedidos = cartones;
    esperandoPartida = true;
    if (Services::instance) Services::instance->GetMatch();
    if (lm::Node* c = Nodo("cartones")) {
        lm::Tweens::KillTarget(c);
        // The group stays active until the fade ends; the PreparaCartones call below disables its
        // buttons for that time.
        lm::Tweens::Fade(c, 0, 0.3f).OnComplete([c] { c->SetActive(false); });
    }
    Entrando();
    PreparaCartones();
}

void HomeManager::GetMatchCallback() {
    if (!esperandoPartida) return;
    esperandoPartida = false;
    // The entry is looked up again for the card count asked for. The cost and both prizes come
    // from it and are noted before the screen changes.
    const lm::Json& item = Item(CasinoDelJugador(), cartonesPedidos);
    const int coste = Campo(item, "coins_to_play");
    if (SoundManager::instance) SoundManager::instance->PlayPierdeCoins();
    if (Services* s = Services::instance)
        s->ApuntaPremioDePartida(coste, Campo(item, "coins_prize"), Campo(item, "points_prize"));
    if (ZebAnalytics::instance) ZebAnalytics::instance->ModalidadElegida(coste);
    screens::Load(screens::kBuscarRival);
}

void HomeManager::EnterRanking() {
    Boton();
    PantallaPendiente::Abrir(screens::kRanking);
}

void HomeManager::MuestraRanking() {
    Boton();
    // The platform's own leaderboards, of the card count last played, over the game.
    if (SocialZeb::instance)
        SocialZeb::instance->AbrirRanking();
    else
        lm::Log::Warning("HomeManager: the platform game service is not running; no leaderboard to show");
}

void HomeManager::IrATienda() {
    Boton();
    PantallaPendiente::Abrir(screens::kTiendaBoosters);
}

void HomeManager::IrATragaperras() {
    Boton();
    PantallaPendiente::Abrir(screens::kTragaperras);
}

// Serves both the home button and the popup's button, so the popup is closed whichever was used.
// The notice appears when the ad call reports that it could not show one.
void HomeManager::VerVideo() {
    Boton();
    Mostrar(Nodo("popUpVideo"), false);
    Services* s = Services::instance;
    if (!ZebAds::instance || !s) return;
    if (!ZebAds::instance->VerRewardedAd(s->Remote().placementHome, false))
        PantallaPendiente::Aviso(I18NDictionary::GetText("noHayVideo"));
}

void HomeManager::CerrarPopUpVideo() {
    Boton();
    Mostrar(Nodo("popUpVideo"), false);
}

void HomeManager::AbrirPremioDiario() {
    Boton();
    PantallaPendiente::Abrir(screens::kRuleta);
}

void HomeManager::CambiarIdioma(const std::string& codigo) {
    Boton();
    // The language must change before the load, because the reloaded screen looks up its texts as
    // it is built.
    I18NDictionary::ChangeLanguage(reglas_home::IdiomaDeCodigo(codigo));
    screens::Load(screens::kHome);
}

void HomeManager::AbrirDesplegable() {
    Boton();
    FundeDesde0(Nodo("desplegable"), 0.2f);
}

// Makes no Boton call, as ActivaAjustes has already made one before coming here.
void HomeManager::CerrarDeslegable() {
    Mostrar(Nodo("desplegable"), false);
}

void HomeManager::ActivaAjustes() {
    Boton();
    CerrarDeslegable();
    if (auto* pausa = SceneController<PauseManager>()) {
        pausa->Mostrar(0.3f);
        if (pausa->menu) pausa->menu->opacity = 0;  // from fully clear to fully shown
    }
}

void HomeManager::ActivaTutorial() {
    if (auto* pausa = SceneController<PauseManager>()) pausa->Ocultar(0);
    tutorial.Activa();
    // An earlier run may have left pages moved, faded or visible, so they are put back before the
    // first is shown. Node names count from 1, while TutorialHome counts pages from 0.
    for (int p = 1; p <= TutorialHome::kPaginas; ++p)
        if (lm::Node* pagina = Nodo("tutorial/paginas/pagina" + std::to_string(p))) {
            lm::Tweens::KillTarget(pagina);
            pagina->position = home_clasico_layout::kInicioTutorial;
            pagina->opacity = 1;
            pagina->SetActive(false);
        }
    MuestraPagina(0, false);
    MuestraPunto(0);
    FundeDesde0(Nodo("tutorial"), 0.3f);
}

void HomeManager::SiguienteTutorial() {
    if (!tutorial.Abierto()) return;
    Boton();
    // Read before Siguiente moves the tutorial on: the page being left is needed for the slide. On
    // the last page Siguiente returns false and the tutorial closes without one.
    const int leida = tutorial.Pagina();
    lm::Node* actual = Nodo("tutorial/paginas/pagina" + std::to_string(leida + 1));
    if (!tutorial.Siguiente()) {
        Mostrar(Nodo("tutorial"), false);
        return;
    }
    if (actual) {
        // The tap may come while this page is still fading in, so that tween is ended before the
        // slide starts.
        lm::Tweens::KillTarget(actual, true);
        lm::Tweens::Move(actual, home_clasico_layout::kFinTutorial, 0.3f).OnComplete([actual] {
            actual->SetActive(false);
        });
    }
    MuestraPagina(tutorial.Pagina(), true);
    MuestraPunto(tutorial.Punto());
}

void HomeManager::MuestraPagina(int pagina, bool fundido) {
    lm::Node* n = Nodo("tutorial/paginas/pagina" + std::to_string(pagina + 1));
    if (!n) return;
    n->position = home_clasico_layout::kInicioTutorial;
    n->SetActive(true);
    n->opacity = fundido ? 0 : 1;
    // The delay equals the 0.3 seconds of the old page's slide, so the new page appears once the
    // old one has gone. The first page needs no fade of its own because the whole tutorial fades
    // in.
    if (fundido) lm::Tweens::Fade(n, 1, 0.3f).SetDelay(0.3f);
}

// Takes a dot index, not a page index: TutorialHome keeps separate counts for the two.
void HomeManager::MuestraPunto(int punto) {
    for (int d = 0; d < TutorialHome::kPuntos; ++d)
        if (lm::Node* n = Nodo("tutorial/punto" + std::to_string(d + 1)); n && n->image)
            n->image->color = d == punto ? lm::Color::Hex(0xF5A623) : lm::Color::Hex(0x9A8BB8);
}
