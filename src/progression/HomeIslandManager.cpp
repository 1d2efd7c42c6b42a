/*
 * Drives the island home overlay: finds its nodes by path, wires their buttons, fills in the
 * player's data and opens the windows that are due. Open must come first, because Start and the
 * button handlers work on the node fields it stores; Start then looks up the remaining windows,
 * runs the opening checks and sends the server requests. After that Update keeps only the daily
 * countdown fresh, and the rest happens through button taps or calls from other code. Player data
 * is read from the shared Services instance when needed, and preferences decide which daily offer
 * or tutorial appears. Screen changes go through PantallaPendiente.
 */
#include "progression/HomeIslandManager.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "backend/CambioDeNombre.h"
#include "backend/PreferenceKeys.h"
#include "backend/ReplyJson.h"
#include "backend/Services.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "progression/IslaManager.h"
#include "progression/PantallaPendiente.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/Valoracion.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAds.h"
#include "services/ZebAnalytics.h"

namespace {

using pantalla::Boton;

// The pointer is read afresh on each call and may be null, so callers test it before recording an
// event.
ZebAnalytics* Analytics() {
    return ZebAnalytics::instance;
}

using pantalla::Escribe;
using pantalla::Mostrar;

// A currency amount as the bar shows it: a negative balance from a bad reply shows as 0 and is logged.
std::string Cantidad(int valor, const char* que) {
    // The correction is for display only: a balance of -5 is written as "0" while the wallet keeps
    // -5.
    if (valor < 0) {
        lm::Log::Warning("HomeIslandManager: negative ", que, " (", valor, ") shown as 0");
        valor = 0;
    }
    return std::to_string(valor);
}

void Cargar(screens::ScreenName escena) {
    PantallaPendiente::Abrir(escena);
}

}  // namespace

HomeIslandManager::~HomeIslandManager() {}

void HomeIslandManager::Open() {
    coinsUsuario = Nodo("barraSuperior/coinsUsuarioPill/coinsUsuario");
    gemasUsuario = Nodo("barraSuperior/gemasUsuarioPill/gemasUsuario");
    usosBooster = Nodo("barraSuperior/usosBoosterPill/usosBooster");
    copasUsuario = Nodo("barraSuperior/copasUsuarioPill/copasUsuario");
    nombreUsuarioMenu = Nodo("barraSuperior/nombreUsuarioMenu");
    imagenUsuario = Nodo("barraSuperior/avatarButton/imagenUsuario");
    idUsuario = Nodo("menu/panel/idUsuario");
    videoButton = Nodo("videoButton");
    freeCoins = Nodo("freeCoins");
    dailyButton = Nodo("dailyButton");
    notifDaily = Nodo("dailyButton/notifDaily");
    textoDelTemporizador = Nodo("dailyButton/textoDelTemporizador");
    botonInventarioBoosters = Nodo("botonInventarioBoosters");
    BoosterCountButton = Nodo("BoosterCountButton");
    bocadilloSocial = Nodo("barraInferior/amigosButton/bocadilloSocial");
    badgeAmigos = Nodo("barraInferior/amigosButton/badgeAmigos");
    menu = Nodo("menu");
    SecondMenu = Nodo("barraInferior/SecondMenu");
    ajustes = Nodo("ajustes");
    Popups = Nodo("Popups");
    valoracionNode = Nodo("valoracion");
    cambioDeNombre = Nodo("cambioDeNombre/CambioDeNombre");
    inventarioBoosters = Nodo("inventarioBoosters");
    ajustesMenu.Enlaza(Nodo("ajustes/panel"));
    // The rating and name change windows are controllers of the screen, not plain nodes. If either
    // is not found its pointer is null, and CompruebaRate or CambiarDeNombre then does nothing.
    if (GetScene()) {
        valoracion = GetScene()->GetController<Valoracion>();
        ventanaNombre = GetScene()->GetController<CambioDeNombre>();
    }
    // Keeps each item's laid-out position and scale before any animation touches them.
    // AnimaItemSegundoMenu sets both to zero and grows back to these values, so reading them later
    // could capture a half-finished animation.
    if (SecondMenu)
        for (int i = 0; i < 3 && i < static_cast<int>(SecondMenu->Children().size()); ++i) {
            posicionItems[i] = SecondMenu->Children()[i]->position;
            escalaItems[i] = SecondMenu->Children()[i]->scale;
        }
    BindButtons();
}

void HomeIslandManager::BindButtons() {
    // A path with no node is skipped, so a layout may leave out a piece without breaking the other
    // buttons. The handlers capture this, so they must not run once the manager is gone.
    auto bind = [this](const std::string& ruta, std::function<void()> fn) {
        if (lm::Node* n = Nodo(ruta)) n->Button().onClick = std::move(fn);
    };
    bind("barraInferior/menuButton", [this] { AbrirMenu(); });
    bind("barraSuperior/avatarButton", [this] { AbrirMenu(); });
    bind("barraInferior/segundoMenuButton", [this] { SegundoMenu(); });
    bind("barraInferior/SecondMenu/0", [this] { Redes(); });
    bind("barraInferior/SecondMenu/1", [this] { OtherGames(); });
    bind("barraInferior/SecondMenu/2", [this] { BingoMiniGames(); });
    bind("menu/panel/cerrar", [this] { CerrarMenu(); });
    bind("menu/panel/ajustesButton", [this] { AbrirJustes(); });
    bind("menu/panel/redesButton", [this] { Redes(); });
    bind("menu/panel/privacidadButton", [this] { PoliticaPrivacidad(); });
    bind("menu/panel/terminosButton", [this] { Terminos(); });
    bind("menu/panel/licenciasButton", [this] { Licencias(); });
    bind("menu/panel/otrosJuegosButton", [this] { OtherGames(); });
    bind("menu/panel/tragaperrasButton", [this] {
        Boton();
        Cargar(screens::kTragaperras);
    });
    bind("menu/panel/salirButton", [this] { Salir(); });
    bind("ajustes/panel/cerrar", [this] { CerrarAjustes(); });
    bind("ajustes/panel/aceptar", [this] { CerrarAjustes(); });
    bind("Popups/redes/cerrar", [this] { CerrarPopups(); });
    bind("Popups/redes/facebook", [this] { Networks("facebook"); });
    bind("Popups/redes/discord", [this] { Networks("discord"); });
    bind("Popups/redes/instagram", [this] { Networks("instagram"); });
    bind("videoButton", [this] { VerVideo(); });
    bind("freeCoins", [this] { VerVideo(); });
    bind("dailyButton", [this] { DailyPopup(); });
    bind("rankingButton", [this] { EnterRankingFromIsland(); });
    // Each shop entry records its own event and then shares IrATienda. The two booster buttons
    // further down call IrATienda alone, so they record no click event of their own.
    bind("tiendaButton", [this] {
        Click_tienda();
        IrATienda();
    });
    bind("barraSuperior/coinsUsuarioPill/mas", [this] {
        Click_coins();
        IrATienda();
    });
    bind("barraSuperior/gemasUsuarioPill/mas", [this] {
        Click_gemas();
        IrATienda();
    });
    bind("botonInventarioBoosters", [this] { IrATienda(); });
    bind("BoosterCountButton", [this] { IrATienda(); });
    bind("barraInferior/islandButtons/botonIsla1", [this] { IrAIsla1(); });
    bind("barraInferior/islandButtons/botonIsla2", [this] { IrAIsla2(); });
    bind("barraInferior/islandButtons/botonIsla3", [this] { IrAIsla3(); });
    bind("barraInferior/homeButtons/GoBackHome", [this] { GoBackHome(); });
    bind("barraInferior/homeButtons/BingoMiniGames", [this] { BingoMiniGames(); });
    bind("barraInferior/amigosButton", [this] { Friends(); });
    // The speech bubble invites to challenge a friend: challenges live on the friends' screen.
    bind("barraInferior/amigosButton/bocadilloSocial", [this] { Friends(); });
    bind("inventarioBoosters/panel/cerrar", [this] { CerrarInventarioBoosters(); });
    bind("inventarioBoosters/panel/entendido", [this] { CerrarInventarioBoosters(); });
}

// Relies on the nodes and controllers stored by Open. The daily check comes after the ventanaDaily
// lookup because it may hide that window, and the server requests go last, once the overlay has
// been set up from the data already at hand.
void HomeIslandManager::Start() {
    // Windows other screens add to the overlay are looked up once everything is built.
    ventanaDaily = Nodo("ventanaDaily");
    ventanaInvitarAmigos = Nodo("ventanaInvitarAmigos");
    avisoInvitarAmigos = Nodo("avisoInvitarAmigos");
    premiosRankingOverlay = Nodo("premiosRankingOverlay");
    Services* s = Services::instance;

    SetUserData();
    CompruebaDailyReward();
    SetBotonesAjustes();
    CompruebaRate();
    // Shown from the third unlocked casino on: 2 hides it, 3 shows it. Without Services it stays
    // hidden.
    Mostrar(botonInventarioBoosters, s && s->GetUltimoCasinoDesbloquedado() >= 3);
    // The negation covers the whole test, so without Services this button is shown; only a first
    // session hides it.
    Mostrar(freeCoins, !(s && s->Flags().firstSession));
    CambiarDeNombre();
    ShowTutorial();
    CompruebaBotonBoostersGenerales();
    if (s) {
        // Only the text "0" hides the bubble; any other text in the remote configuration shows it.
        const lm::Json& mostrar =
            reply::Field(reply::Field(s->Remote().config, "social"), "show_social_section");
        Mostrar(bocadilloSocial, reply::Text(mostrar) != "0");
        // The invitation is marked as shown before the banner appears, so it counts even if the
        // player never taps the banner.
        if (s->Flags().sacarAmigo) {
            pref::InvitarYaSacado.Set(1);
            s->InvitacionMostrada();
            // The day's invitation is a banner that opens the invite window: the map stays free.
            Mostrar(avisoInvitarAmigos, true);
        }
    }
    if (comprobacionDiaria) comprobacionDiaria();
    if (s) {
        s->GetRetos();
        s->GetListaAmigos();
        if (s->Flags().remoteOk) s->MandaGrupoDelTest();
    }
}

void HomeIslandManager::Update() {
    // This test is the only guard for the label: MuestraTemporizador uses the pointer without
    // checking it.
    if (textoDelTemporizador) MuestraTemporizador();
}

void HomeIslandManager::MuestraTemporizador() {
    const int64_t quedan = SegundosHastaMedianoche();
    if (quedan == ultimoSegundoMostrado) return;  // the text only changes once a second
    ultimoSegundoMostrado = quedan;
    textoDelTemporizador->SetText(FormatoTemporizador(quedan));
}

// Example: 45296 seconds is 12 hours, 34 minutes and 56 seconds, written "12h 34m 56s". Hours are
// not wrapped, so 86400 gives "24h 00m 00s". A negative value becomes zero before the divisions,
// which would otherwise give negative parts.
std::string HomeIslandManager::FormatoTemporizador(int64_t segundos) {
    if (segundos < 0) segundos = 0;
    // Even the largest 64-bit count has 16 digits of hours, which fits here with the rest of the
    // text.
    char texto[48];
    std::snprintf(texto, sizeof texto, "%02lldh %02lldm %02llds", static_cast<long long>(segundos / 3600),
                  static_cast<long long>(segundos / 60 % 60), static_cast<long long>(segundos % 60));
    return texto;
}

int64_t HomeIslandManager::SegundosHastaMedianoche() {
    // Uses the time Services gives, or the device clock when there is no Services, and converts it
    // to local time so that the countdown ends at the player's own midnight.
    const std::time_t ahora =
        Services::instance ? static_cast<std::time_t>(Services::instance->Timestamp()) : std::time(nullptr);
    std::tm local{};
    localtime_r(&ahora, &local);
    // At 18:30:15 the day has used 66615 seconds, so 19785 remain, shown as "05h 29m 45s". At
    // exactly 00:00:00 the result is a full 86400, not 0.
    return 86400 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

// ---- Called by others ----

void HomeIslandManager::SetUserData() {
    Services* s = Services::instance;
    if (!s) return;
    Escribe(coinsUsuario, Cantidad(s->Wallet().userCoins, "coins"));
    Escribe(gemasUsuario, Cantidad(s->Wallet().usergems, "gems"));
    s->GetRanking(true);
    Mostrar(videoButton, s->Remote().homeActive);
    Escribe(idUsuario, I18NDictionary::GetText("tuId") + ": " + s->Profile().id);
    Escribe(nombreUsuarioMenu, s->Profile().user);
    Escribe(usosBooster, Cantidad(s->Boosters().usosBooster, "booster uses"));
    // Tests the raw balance, so zero and negative amounts both send the event, each time this
    // method runs with them.
    if (s->Wallet().userCoins <= 0 && Analytics()) Analytics()->SinCoins();
    // With no picture address the node keeps the image its layout gave it.
    if (imagenUsuario && !s->Profile().userImage.empty()) {
        imagenUsuario->Image().picture = s->Profile().userImage;
        imagenUsuario->image->shape = lm::Shape::Ellipse;
    }
}

// The light refresh for when only amounts have changed: it asks for no ranking and sends no event
// about an empty balance, so it can be called often.
void HomeIslandManager::UpdateCoins() {
    Services* s = Services::instance;
    if (!s) return;
    Escribe(coinsUsuario, Cantidad(s->Wallet().userCoins, "coins"));
    Escribe(gemasUsuario, Cantidad(s->Wallet().usergems, "gems"));
    Escribe(usosBooster, Cantidad(s->Boosters().usosBooster, "booster uses"));
}

void HomeIslandManager::SetUserDataCB(int64_t timespan) {
    if (Services::instance) Escribe(copasUsuario, Services::instance->Ranking().copasRanking);
    // The push service of this build schedules no local notifications; the end time is kept for the bar.
    finRanking = timespan;
}

// Shows one prize at a time, the weekly one before the monthly. The overlay is prepared with the
// prize before it becomes visible. The pending flags are only read here; clearing them is left to
// other code.
void HomeIslandManager::CompruebaPremiosRanking() {
    Services* s = Services::instance;
    if (!s) return;
    if (s->Ranking().premioSemanalPendiente) {
        if (preparaPremiosRanking) preparaPremiosRanking(s->Ranking().premioRankingSemanal, true);
        Mostrar(premiosRankingOverlay, true);
    } else if (s->Ranking().premioMensualPendiente) {
        if (preparaPremiosRanking) preparaPremiosRanking(s->Ranking().premioRankingMensual, false);
        Mostrar(premiosRankingOverlay, true);
    }
}

// With both prizes pending, clearing the weekly flag and calling this brings up the monthly one in
// the same overlay. A flag must be cleared before the call, or the same prize is shown again
// instead of the overlay closing.
void HomeIslandManager::CerrarPremiosRanking() {
    Services* s = Services::instance;
    if (s && (s->Ranking().premioSemanalPendiente || s->Ranking().premioMensualPendiente))
        CompruebaPremiosRanking();
    else
        Mostrar(premiosRankingOverlay, false);
}

void HomeIslandManager::ActivaBadgeAmigos() {
    if (!badgeAmigos || !Services::instance || !Services::instance->Social().BadgeAmigosActivado) return;
    badgeAmigos->SetActive(true);
    // The bounce never ends, so it may be started only once. A second start would measure from
    // wherever the badge is at that moment: with a rest position of 50 the first runs between 50
    // and 40, but one begun at 43 would head for 33.
    if (badgeRebotando) return;
    badgeRebotando = true;
    lm::Tweens::MoveY(badgeAmigos, badgeAmigos->position.y - 10, 0.6f)
        .SetEase(lm::Ease::OutQuad)
        .SetLoops(-1, lm::LoopType::Yoyo);
}

// While dailyVecesMostrado is 0 the button follows dailyBonusActive, and the prize window may also
// be queued to wait for a video. At 1 the button is hidden, at 2 it returns if the bonus is
// active, and from 3 on it is hidden again. Any count above 0 also hides the window.
void HomeIslandManager::CompruebaDailyButton() {
    Services* s = Services::instance;
    if (!s) return;
    if (s->Profile().dailyVecesMostrado <= 0) {
        Mostrar(dailyButton, s->Profile().dailyBonusActive);
        if (s->Profile().dailyBonusActive && pref::yaPuedesDaily.Get() > 0) MuestraDailyCuandoHayaVideo();
    } else {
        Mostrar(dailyButton, s->Profile().dailyVecesMostrado == 2 && s->Profile().dailyBonusActive);
        Mostrar(ventanaDaily, false);
    }
}

void HomeIslandManager::CompruebaBotonBoostersGenerales() {
    Mostrar(BoosterCountButton, VariablesRemotas::BoostersObligatorios());
}

// ---- Opening steps ----

void HomeIslandManager::CompruebaDailyReward() {
    Services* s = Services::instance;
    if (s && s->Profile().dailyBonusActive) {
        Mostrar(notifDaily, true);
        Escribe(notifDaily ? notifDaily->Child("Text") : nullptr, "1");
        // The same condition DailyPopup tests, so this call takes its route of waiting for a video
        // and does not load the roulette screen while the island is opening.
        if (pref::marcador.Get() == 1 && pref::yaPuedesDaily.Get() > 0) {
            DailyPopup();
            Escribe(notifDaily ? notifDaily->Child("Text") : nullptr, "2");
        }
    }
    // Runs with or without a bonus, because it is also what hides the button when none is active.
    // It may ask for the prize window a second time, which MuestraDailyCuandoHayaVideo ignores
    // while a wait is running.
    CompruebaDailyButton();
}

void HomeIslandManager::SetBotonesAjustes() {
    ajustesMenu.SetBotonesAjustes();
}

void HomeIslandManager::CompruebaRate() {
    if (valoracion && Valoracion::TocaValorar()) valoracion->Abrir();
}

void HomeIslandManager::CambiarDeNombre() {
    if (ventanaNombre && CambioDeNombre::TocaOfrecer()) ventanaNombre->Abrir();
}

// The early returns leave the preference unset, so the tutorial is tried again the next time the
// island opens. It is written only when the map of "Isla1" reports MuestraAbierto(4), and from
// then on the window no longer opens by itself.
void HomeIslandManager::ShowTutorial() {
    if (pref::islaTutorialInventario.Exists() || !GetScene() || GetScene()->Name() != "Isla1") return;
    auto* mapa = GetScene()->GetController<IslaManager>();
    if (!mapa || !mapa->MuestraAbierto(4)) return;
    pref::islaTutorialInventario.Set(1);
    Mostrar(inventarioBoosters, true);
}

void HomeIslandManager::CerrarInventarioBoosters() {
    Boton();
    Mostrar(inventarioBoosters, false);
}

void HomeIslandManager::MuestraDailyCuandoHayaVideo() {
    // Keeps a single wait alive: opening the island can ask for it twice, and each tap on the
    // daily button can ask again.
    if (esperaVideo.Running()) return;
    esperaVideo = StartRoutine(EsperaVideo(), "MuestraDailyCuandoHayaVideo");
}

// The wait has no time limit. Until a video is ready the routine counts as running, so further
// requests add nothing; the window appears at the first look that finds one.
lm::Routine HomeIslandManager::EsperaVideo() {
    // The first look waits for the next frame: the opening steps that follow (the daily button's check
    // hides the window) must not undo a window shown at once because a video was already ready.
    co_await lm::NextFrame();
    // One look a second: nothing runs on the frames in between.
    while (!(ZebAds::instance && ZebAds::instance->HayVideo()))
        co_await lm::WaitSeconds(1.0f);
    if (ventanaDaily)
        ventanaDaily->SetActive(true);
    else
        lm::Log::Info("HomeIslandManager: a video is ready but this island has no daily prize window");
}

// ---- Buttons ----

void HomeIslandManager::AbrirMenu() {
    Boton();
    if (Analytics()) Analytics()->Click_menu();
    Mostrar(menu, true);
    // AlternaSegundoMenu switches between open and closed, so it is called only when the items are
    // showing; otherwise opening the main menu would unfold the second one.
    if (SecondMenu && !SecondMenu->Children().empty() && SecondMenu->Children()[0]->ActiveSelf())
        AlternaSegundoMenu();
}

void HomeIslandManager::CerrarMenu() {
    Boton();
    Mostrar(menu, false);
}

// The event is recorded here and not in AlternaSegundoMenu, so that AbrirMenu can fold the items
// away without counting a tap on this button.
void HomeIslandManager::SegundoMenu() {
    Boton();
    if (Analytics()) Analytics()->Click_segundo_menu();
    AlternaSegundoMenu();
}

void HomeIslandManager::AlternaSegundoMenu() {
    // The first item's state stands for all three, so they must be shown and hidden together. With
    // fewer than three items nothing happens, which also keeps the fixed indices below valid.
    if (!SecondMenu || SecondMenu->Children().size() < 3) return;
    if (SecondMenu->Children()[0]->ActiveSelf()) {
        for (int i = 0; i < 3; ++i)
            SecondMenu->Children()[i]->SetActive(false);
        return;
    }
    for (int i = 0; i < 3; ++i)
        AnimaItemSegundoMenu(i);
}

void HomeIslandManager::AnimaItemSegundoMenu(int indice) {
    lm::Node* item = SecondMenu->Children()[indice].get();
    // Closing and reopening within 0.3 seconds would leave the earlier tweens running, and they
    // would compete with the new ones over the same position and scale.
    lm::Tweens::KillTarget(item);
    item->SetActive(true);
    // From the second menu's own place (its origin) out to the item's laid-out place, growing from nothing.
    item->position = {0, 0};
    item->scale = {0, 0};
    // For an item laid out at (120, 40) with scale 1, halfway through, at 0.15 seconds, it is at
    // (60, 20) with scale 0.5.
    lm::Tweens::Move(item, posicionItems[indice], 0.3f).SetEase(lm::Ease::Linear);
    lm::Tweens::Scale(item, escalaItems[indice], 0.3f).SetEase(lm::Ease::Linear);
}

void HomeIslandManager::AbrirJustes() {
    Boton();
    Mostrar(menu, false);
    Mostrar(ajustes, true);
}

// The check for reloading the scene is made on closing, so both the close and the accept button
// must come through here.
void HomeIslandManager::CerrarAjustes() {
    Boton();
    Mostrar(ajustes, false);
    CompruebaSiRecaergaEscena();
}

// This and the following settings methods only pass the call on to ajustesMenu, which Open ties to
// the settings panel; they need Open to have run.
void HomeIslandManager::SetMusicaOn() {
    ajustesMenu.SetMusicaOn();
}
void HomeIslandManager::SetMusicaOff() {
    ajustesMenu.SetMusicaOff();
}
void HomeIslandManager::SetSonidoOn() {
    ajustesMenu.SetSonidoOn();
}
void HomeIslandManager::SetSonidoOff() {
    ajustesMenu.SetSonidoOff();
}
void HomeIslandManager::LeguajeDerecha() {
    ajustesMenu.LeguajeDerecha();
}
void HomeIslandManager::LenguajeIzquierda() {
    ajustesMenu.LenguajeIzquierda();
}
void HomeIslandManager::CompruebaSiRecaergaEscena() {
    ajustesMenu.CompruebaSiRecaergaEscena();
}

void HomeIslandManager::PoliticaPrivacidad() {
    lm::Device::OpenURL(urlPrivacidad);
}
void HomeIslandManager::Terminos() {
    lm::Device::OpenURL(urlTerminos);
}
void HomeIslandManager::Licencias() {
    lm::Device::OpenURL(urlEmpresa);
}

void HomeIslandManager::Redes() {
    Boton();
    if (Analytics()) Analytics()->Click_redes();
    Mostrar(menu, false);
    Mostrar(Popups, true);
    // CerrarPopups switches off every child as well as the container, so showing Popups alone
    // would leave it empty. The popup is picked by position and must stay the first child.
    if (Popups && !Popups->Children().empty()) Popups->Children()[0]->SetActive(true);
}

// The names are compared exactly as the buttons pass them; anything else, such as "Facebook" with
// a capital, opens nothing.
void HomeIslandManager::Networks(const std::string& opcion) {
    if (opcion == "facebook")
        lm::Device::OpenURL(urlFacebook);
    else if (opcion == "discord")
        lm::Device::OpenURL(urlDiscord);
    else if (opcion == "instagram")
        lm::Device::OpenURL(urlInstagram);
}

void HomeIslandManager::OtherGames() {
    if (Analytics()) Analytics()->Click_other_games();
    if (urlOtrosJuegos.empty())
        PantallaPendiente::Aviso(I18NDictionary::GetText("pantallaNoDisponible"));
    else
        lm::Device::OpenURL(urlOtrosJuegos);
}

void HomeIslandManager::CerrarPopups() {
    Boton();
    if (Popups) {
        Popups->SetActive(false);
        for (auto& hijo : Popups->Children())
            hijo->SetActive(false);
    }
    // The networks popup can be opened from the second menu, whose items stay unfolded behind it;
    // closing the popup folds them too.
    if (SecondMenu)
        for (auto& item : SecondMenu->Children())
            item->SetActive(false);
}

void HomeIslandManager::VerVideo() {
    Boton();
    if (Analytics()) Analytics()->Click_video_home();
    // The checks run left to right, so the ad call is reached only with both instances present. A
    // missing instance and a false result end the same way, with the notice that there is no
    // video.
    const bool mostrado = ZebAds::instance && Services::instance &&
                          ZebAds::instance->VerRewardedAd(Services::instance->Remote().placementHome, false);
    if (!mostrado) PantallaPendiente::Aviso(I18NDictionary::GetText("noHayVideo"));
}

void HomeIslandManager::DailyPopup() {
    if (Analytics()) Analytics()->Click_daily_spin();
    // With marcador at 1 and yaPuedesDaily above 0 the prize window opens here on the island,
    // possibly some time after the tap, once a video is ready. In any other case the roulette
    // screen loads at once.
    if (pref::marcador.Get() == 1 && pref::yaPuedesDaily.Get() > 0)
        MuestraDailyCuandoHayaVideo();
    else
        Cargar(screens::kRuleta);
}

void HomeIslandManager::EnterRanking() {
    Boton();
    if (Analytics()) Analytics()->Click_Ranking();
    Cargar(screens::kRanking);
}

// Records the same event as EnterRanking but loads kRanking_home instead of kRanking. The
// overlay's ranking button is bound to this one.
void HomeIslandManager::EnterRankingFromIsland() {
    Boton();
    if (Analytics()) Analytics()->Click_Ranking();
    Cargar(screens::kRanking_home);
}

void HomeIslandManager::IrATienda() {
    Boton();
    // The same setting decides whether BoosterCountButton is visible, so when that button shows,
    // every shop entry leads to the booster shop.
    Cargar(VariablesRemotas::BoostersObligatorios() ? screens::kTiendaBoosters : screens::kTienda);
}

void HomeIslandManager::IrAIsla1() {
    Boton();
    if (Analytics()) Analytics()->Click_isla_1();
    Cargar(screens::kIsla1_3D);
}
void HomeIslandManager::IrAIsla2() {
    Boton();
    if (Analytics()) Analytics()->Click_isla_2();
    Cargar(screens::kIsla2);
}
void HomeIslandManager::IrAIsla3() {
    Boton();
    if (Analytics()) Analytics()->Click_isla_3();
    Cargar(screens::kIsla3);
}

void HomeIslandManager::Friends() {
    if (Analytics()) Analytics()->SeccionSocial();
    Cargar(screens::kSocial);
}
void HomeIslandManager::GoBackHome() {
    Cargar(screens::kHomeLayout);
}
void HomeIslandManager::BingoMiniGames() {
    Cargar(screens::kBingoMiniGame);
}
void HomeIslandManager::Salir() {
    // Ends the game the way closing its window does: the front end saves and shuts down.
    Boton();
    lm::Log::Info("Exit chosen in the island menu: the game ends");
    lm::Engine::Get().RequestQuit();
}

// This and the two methods below only record the tap. They open nothing, so a button bound to one
// of them must also call IrATienda.
void HomeIslandManager::Click_tienda() {
    if (Analytics()) Analytics()->Click_tienda();
}
void HomeIslandManager::Click_gemas() {
    if (Analytics()) Analytics()->Click_gemas();
}
void HomeIslandManager::Click_coins() {
    if (Analytics()) Analytics()->Click_coins();
}
