/*
 * Runs the shop screen: it fills the labels from Services, turns taps into purchase or video
 * requests, and plays the reveal of a bought chest. A purchase goes out in CompraCofre and comes
 * back through CompraCofreCB, which loads the result into the ShopModel and starts the opening
 * animation. From then on Update advances the model's clock and MuestraFase redraws the reveal
 * when the phase changes. The animation runs as a separate routine alongside that clock, so their
 * timings have to be kept in step by hand.
 */
#include "economy/ShopManager.h"

#include "backend/ReplyJson.h"
#include "backend/Services.h"
#include "economy/ShopLayout.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "progression/PantallaPendiente.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAds.h"
#include "services/ZebAnalytics.h"

using pantalla::Boton;
using pantalla::Escribe;
using pantalla::Mostrar;

namespace {

// May be null, so callers test the result before sending an event.
ZebAnalytics* Analytics() {
    return ZebAnalytics::instance;
}

std::string K(int n) {
    return std::to_string(n);
}

}  // namespace

// The chest contents are written only when boosters are compulsory; otherwise those labels keep
// their text from the layout. The header is also refilled later, when a reply calls
// RellenaCabecera.
void ShopManager::Open() {
    BindButtons();
    RellenaCabecera();
    RellenaPrecios();
    if (VariablesRemotas::BoostersObligatorios()) RellenaContenidos();
    RellenaOfertaCoins();
}

void ShopManager::BindButtons() {
    // A path that finds no node is skipped silently, so a button that does nothing may simply have
    // been renamed in the layout.
    auto bind = [this](const std::string& ruta, std::function<void()> fn) {
        if (lm::Node* n = Nodo(ruta)) n->Button().onClick = std::move(fn);
    };
    // The number is captured by value because the click runs long after the loop variable is gone.
    for (int n = 1; n <= shop::kCofres; ++n)
        bind("cofres/cofre" + K(n) + "/comprarCofre" + K(n), [this, n] { CompraCofre(n); });
    bind("ofertas/ofertaCoins/compraCoins", [this] { CompraCoins(); });
    bind("ofertas/ofertaVideo/verVideo", [this] { VerVideo(); });
    // The pop-up closes before the video is asked for, so the shop is what shows afterwards.
    // VerVideo calls Boton itself, which is why this handler does not and the close handler below
    // does.
    bind("popUpSinGemas/panel/verVideo", [this] {
        CerrarPopUpSinGemas();
        VerVideo();
    });
    bind("popUpSinGemas/panel/cerrar", [this] {
        Boton();
        CerrarPopUpSinGemas();
    });
    bind("revelacion/botonSiguiente", [this] { BotonSiguiente(); });
    bind("revelacion/botonCerrar", [this] { CerrarAnimacion(); });
    bind("cerrar", [this] { VolverAHome(); });
}

// Gems and booster uses each appear twice on the screen, in the bar and beside a section title, so
// both copies are written from one string. Without Services the placeholders stay.
void ShopManager::RellenaCabecera() {
    const Services* s = Services::instance;
    if (!s) return;
    const std::string coins = std::to_string(s->Wallet().userCoins);
    const std::string gemas = std::to_string(s->Wallet().usergems);
    const std::string usos = std::to_string(s->DameUsosBoosterGenerales());
    Escribe(Nodo("barra/coinsUsuarioPill/coinsUsuario"), coins);
    Escribe(Nodo("barra/gemasUsuarioPill/gemasUsuario"), gemas);
    Escribe(Nodo("ofertas/gemasPill/gemasUsuario"), gemas);
    Escribe(Nodo("barra/usosBoosterPill/usosBooster"), usos);
    Escribe(Nodo("cofres/usosPill/usosBooster"), usos);
    Escribe(Nodo("barra/copasUsuarioPill/copasUsuario"), s->Ranking().copasRanking);
}

void ShopManager::RellenaPrecios() {
    const Services* s = Services::instance;
    if (!s) return;
    for (int n = 1; n <= shop::kCofres; ++n) {
        // The configuration list counts from 0 and the chests from 1, so chest 1 reads entry 0. An
        // empty price is logged and still written, which leaves the button without a number.
        const lm::Json& entrada = reply::At(s->Remote().chests, static_cast<size_t>(n - 1));
        const std::string precio = reply::Text(reply::Field(entrada, "gem_price"));
        if (precio.empty()) lm::Log::Warning("ShopManager: chest ", n, " has no price in the configuration");
        Escribe(Nodo("cofres/cofre" + K(n) + "/comprarCofre" + K(n) + "/precioCaja" + K(n)), precio);
    }
}

void ShopManager::RellenaContenidos() {
    const Services* s = Services::instance;
    if (!s) return;
    for (int n = 1; n <= shop::kCofres; ++n) {
        // The try sits inside the loop so that one unreadable chest does not keep the others from
        // being filled.
        try {
            const std::string contenido =
                shop::ContenidoCofre(reply::At(s->Remote().chests, static_cast<size_t>(n - 1)));
            Escribe(Nodo("cofres/cofre" + K(n) + "/contenido/cantidadCofre" + K(n)), contenido);
        } catch (const std::exception& e) {
            // The label keeps its layout text.
            lm::Log::Warning("ShopManager: chest ", n, " content unreadable: ", e.what());
        }
    }
}

void ShopManager::RellenaOfertaCoins() {
    const Services* s = Services::instance;
    if (!s) return;
    // The screen has room for one gems-for-coins offer, so it takes the first item of the list.
    // Its id is kept because CompraCoins sends that id, not the amount or the price.
    const lm::Json& item = reply::At(s->Remote().gem_shop_items, 0);
    IDCompraDeCoins = reply::Text(reply::Field(item, "id"));
    // What the offer gives and costs, as the server's list says.
    Escribe(Nodo("ofertas/ofertaCoins/coinsOferta"), reply::Text(reply::Field(item, "coins")));
    Escribe(Nodo("ofertas/ofertaCoins/compraCoins/precioOferta"),
            reply::Text(reply::Field(item, "gem_price")));
    if (IDCompraDeCoins.empty()) {
        lm::Log::Warning("ShopManager: no gems-for-coins item in the configuration");
        // Without an id there is nothing to buy, so the button is switched off. CompraCoins also
        // returns early on an empty id.
        if (lm::Node* b = Nodo("ofertas/ofertaCoins/compraCoins")) b->Button().interactable = false;
    }
}

void ShopManager::CompraCofre(int cofre) {
    Boton();
    Services* s = Services::instance;
    if (!s) return;
    // The gem check comes before the pending-purchase check, so a player who is short sees the
    // pop-up even while another purchase is out. For chest 2, 249 gems open the pop-up and 250 go
    // on to the purchase.
    if (!shop::PuedeComprar(cofre, s->Wallet().usergems)) {
        Mostrar(Nodo("popUpSinGemas"), true);
        return;
    }
    if (s->Flags().esperandoTienda) {
        lm::Log::Info("ShopManager: a purchase is still out; this tap sends nothing");
        return;
    }
    if (ZebAnalytics* a = Analytics()) {
        if (cofre == 1) a->Caja1_clicked();
        if (cofre == 2) a->Caja2_clicked();
        if (cofre == 3) a->Caja3_clicked();
    }
    // The reply carries coins, gems and uses but no chest number, so the number has to be stored
    // before the request leaves. The pending check above keeps a second tap from overwriting it.
    ultimoCofreComprado = cofre;
    s->CompraCaja(std::to_string(cofre));
    if (ZebAnalytics* a = Analytics()) {
        // The last branch stands for chest 3, since PuedeComprar has already turned away numbers
        // outside 1..3.
        if (cofre == 2)
            a->Caja2Comprada();
        else if (cofre == 1)
            a->Caja1Comprada();
        else
            a->Caja3Comprada();
    }
}

void ShopManager::CompraCoins() {
    Boton();
    Services* s = Services::instance;
    if (!s || IDCompraDeCoins.empty()) return;
    if (s->Flags().esperandoTienda) {
        lm::Log::Info("ShopManager: a purchase is still out; this tap sends nothing");
        return;
    }
    s->PostComprarCoinsPorGemas(IDCompraDeCoins);
}

void ShopManager::VerVideo() {
    // Taps that arrive in the same frame ask for one video; from the next frame on the video covers
    // the screen.
    if (ultimoVideoFrame == lm::Time::FrameCount()) return;
    ultimoVideoFrame = lm::Time::FrameCount();
    Boton();
    // The conditions are tested left to right, so the ad is requested only when both services
    // exist. A missing service and an ad that does not show end in the same notice.
    const bool mostrado = ZebAds::instance && Services::instance &&
                          ZebAds::instance->VerRewardedAd(Services::instance->Remote().placementGems, true);
    if (!mostrado) PantallaPendiente::Aviso(I18NDictionary::GetText("noHayVideo"));
}

void ShopManager::CerrarPopUpSinGemas() {
    Mostrar(Nodo("popUpSinGemas"), false);
}

void ShopManager::CompraCofreCB(int coins, int gems, int boosterUses) {
    const bool obligatorios = VariablesRemotas::BoostersObligatorios();
    const int cofre = ultimoCofreComprado;
    // Normally the text comes from the reply, so 6 uses read "6 boosters". With compulsory
    // boosters it is taken from the chest's card, so a label of "12" gives "12 boosters" whatever
    // the reply says.
    std::string boosters = std::to_string(boosterUses) + " boosters";
    if (obligatorios && cofre >= 1 && cofre <= shop::kCofres) {
        // The chest's own label, whatever the reply counted.
        const lm::Node* etiqueta = Nodo("cofres/cofre" + K(cofre) + "/contenido/cantidadCofre" + K(cofre));
        boosters = (etiqueta ? etiqueta->GetText() : std::string()) + " boosters";
    }
    // The model must take the result first, because the texts, the chest and the phase read below
    // all come from it.
    modelo.Revela(cofre, coins, gems, boosters);
    Escribe(Nodo("revelacion/tarjetaCoins/coinsDadasText"), modelo.CoinsTexto());
    Escribe(Nodo("revelacion/tarjetaCoins/gemasDadasText"), modelo.GemasTexto());
    Escribe(Nodo("revelacion/tarjetaBoosters/boostersDadosText"), modelo.BoostersTexto());
    if (SoundManager* sonido = SoundManager::instance) {
        sonido->PararMusicaPrincipal();
        sonido->PlayAbrirCofre();
    }
    // The model reports chest 0 when the stored number is not a known chest. Then nothing is
    // animated and MuestraFase keeps the layer hidden.
    if (modelo.Cofre() != 0) AnimaCofre(modelo.Cofre());
    faseMostrada = shop::Fase::Inactiva;
    MuestraFase();
}

void ShopManager::Update() {
    modelo.Avanza(lm::Time::DeltaTime());
    // Redrawing only on a change of phase keeps the nodes from being set again every frame. The
    // buttons call MuestraFase directly, which updates faseMostrada, so their change is not drawn
    // twice.
    if (modelo.Estado() != faseMostrada) MuestraFase();
}

void ShopManager::MuestraFase() {
    faseMostrada = modelo.Estado();
    Mostrar(Nodo("revelacion"), modelo.Cofre() != 0);
    Mostrar(Nodo("revelacion/tarjetaCoins"), modelo.TarjetaCoins());
    Mostrar(Nodo("revelacion/tarjetaBoosters"), modelo.TarjetaBoosters());
    Mostrar(Nodo("revelacion/botonSiguiente"), modelo.MuestraSiguiente());
    Mostrar(Nodo("revelacion/botonCerrar"), modelo.MuestraCerrar());
    for (const char* tarjeta : {"revelacion/tarjetaCoins", "revelacion/tarjetaBoosters"}) {
        lm::Node* t = Nodo(tarjeta);
        // Runs after the visibility calls above, so ActiveSelf is already up to date. A card below
        // full size is still growing, and restarting it would make it jump back.
        if (!t || !t->ActiveSelf() || t->scale.x < 1) continue;
        // A card pops from 0.3 to full size only in the phase that brings it in. When the button
        // appears a moment later, the card stays as it is.
        if (modelo.Estado() == shop::Fase::PrimeraTarjeta || modelo.Estado() == shop::Fase::SegundaTarjeta) {
            t->scale = {0.3f, 0.3f};
            lm::Tweens::Scale(t, 1, 0.35f).SetEase(lm::Ease::OutBack);
        }
    }
    // The chest drawings are switched on by AnimaCofre, not by the calls above, so they need their
    // own switch-off when the reveal ends.
    if (modelo.Cofre() == 0) ApagaCofres();
}

void ShopManager::AnimaCofre(int cofre) {
    ApagaCofres();
    // An earlier opening must end before a new one starts, or two routines would move nodes and
    // fire bursts at the same time.
    apertura.Stop();
    const std::string k = K(cofre);
    lm::Node* still = Nodo("revelacion/RawImageCofre" + k);
    lm::Node* video = Nodo("revelacion/VideoPlayerCofre" + k);
    if (!still || !video) return;
    Mostrar(still, true);
    Mostrar(video, true);
    apertura = StartRoutine(Apertura(still, video), "AperturaCofre");
}

lm::Routine ShopManager::Apertura(lm::Node* still, lm::Node* video) {
    lm::Node* dibujo = still->Child("cofre");
    lm::Node* tapa = dibujo ? dibujo->Child("tapa") : nullptr;
    lm::Node* brillo = still->Child("brillo");
    lm::Node* rayos = still->Child("rayos");
    if (!dibujo || !tapa || !brillo || !rayos) co_return;
    // Saved on the first opening only, while the lid is still where the layout put it. Each
    // opening leaves it 260 higher, so reading it again would raise the starting point every time.
    // One value serves all three chests because they are laid out alike.
    if (!tapaEnSitio) tapaEnSitio = tapa->position;
    // The chest drops in, shakes, throws its lid, and coins, gems and boosters burst out of the glow: four
    // seconds, as long as the reveal waits for its first card.
    for (lm::Node* n : {dibujo, tapa, brillo, rayos})
        lm::Tweens::KillTarget(n);
    // Back to the starting pose, since an earlier opening leaves the lid raised, turned and faded
    // out and the rays rotated. The old tweens are stopped first so that they cannot overwrite
    // these values.
    dibujo->scale = {0.3f, 0.3f};
    dibujo->rotation = 0;
    tapa->position = *tapaEnSitio;
    tapa->rotation = 0;
    tapa->opacity = 1;
    brillo->opacity = 0;
    brillo->scale = {0.4f, 0.4f};
    rayos->opacity = 0;
    rayos->rotation = 0;
    lm::Tweens::Scale(dibujo, 1, 0.5f).SetEase(lm::Ease::OutBack);
    // Slightly longer than the 0.5 second drop, so the shake starts on a chest that has settled.
    // The next wait equals the shake's own length.
    co_await lm::WaitSeconds(0.6f);
    lm::Tweens::ShakeRotation(dibujo, 0.8f, 6, 14);
    co_await lm::WaitSeconds(0.8f);
    lm::Tweens::MoveY(tapa, tapaEnSitio->y - 260, 0.5f).SetEase(lm::Ease::OutQuad);
    lm::Tweens::Rotate(tapa, -28, 0.5f).SetEase(lm::Ease::OutQuad);
    // The fade starts 0.3 seconds into the flight and lasts 0.6, so the lid is seen leaving before
    // it disappears.
    lm::Tweens::Fade(tapa, 0, 0.6f).SetDelay(0.3f);
    lm::Tweens::Fade(brillo, 1, 0.4f);
    lm::Tweens::Scale(brillo, 1, 0.6f).SetEase(lm::Ease::OutBack);
    lm::Tweens::Fade(rayos, 1, 0.6f);
    // Starts about 1.4 seconds in and lasts 2.6, so the rays keep turning until the four seconds
    // are over.
    lm::Tweens::Rotate(rayos, 90, 2.6f).SetEase(lm::Ease::Linear);
    lm::Tweens::PunchScale(dibujo, {0.12f, 0.12f}, 0.5f);
    const struct {
        const char* emisor;
        float espera;
        int cuantas;
    } rafagas[] = {{"chispasCoins", 0.1f, 45}, {"chispasGemas", 0.6f, 30}, {"chispasBoosters", 0.6f, 30}};
    // Each wait counts from the previous burst, not from the start: after the 1.4 seconds already
    // spent, the bursts come at about 1.5, 2.1 and 2.7 seconds.
    for (const auto& r : rafagas) {
        co_await lm::WaitSeconds(r.espera);
        lm::Node* emisor = video->Child(r.emisor);
        if (emisor && emisor->particles) emisor->particles->Emit(r.cuantas);
    }
}

void ShopManager::ApagaCofres() {
    // Clears all three chests, not just the last one, so the caller need not know which was
    // showing.
    for (int n = 1; n <= shop::kCofres; ++n) {
        for (const std::string& nombre :
             {"revelacion/RawImageCofre" + K(n), "revelacion/VideoPlayerCofre" + K(n)}) {
            lm::Node* nodo = Nodo(nombre);
            if (!nodo) continue;
            nodo->SetActive(false);
        }
    }
}

void ShopManager::BotonSiguiente() {
    Boton();
    // The model decides what the tap means: the second card, or the end of the reveal when there
    // were no coins. MuestraFase then draws whichever it chose.
    modelo.BotonSiguiente();
    MuestraFase();
}

void ShopManager::CerrarAnimacion() {
    Boton();
    // Closing sets the model's chest to 0, and MuestraFase reads that as the signal to hide the
    // layer and the chest drawings.
    modelo.CerrarAnimacion();
    MuestraFase();
}

void ShopManager::VolverAHome() {
    Boton();
    if (Services* s = Services::instance) s->VeALaIslaQueToque();
}

// Escape undoes one layer at a time: the pop-up first, then a running reveal, and only then the
// shop itself. Other keys return false, so they count as not handled.
bool ShopManager::OnKey(std::string_view key) {
    if (key != "Escape") return false;
    if (lm::Node* p = Nodo("popUpSinGemas"); p && p->ActiveSelf()) {
        CerrarPopUpSinGemas();
        return true;
    }
    if (modelo.Estado() != shop::Fase::Inactiva) {
        // The header already shows the server's balances; the reveal can end at any point.
        CerrarAnimacion();
        return true;
    }
    VolverAHome();
    return true;
}
