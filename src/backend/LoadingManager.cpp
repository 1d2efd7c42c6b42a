/*
 * Runs the start-up screen, from creating the long-lived objects to handing over to the island.
 * Open prepares settings, texts and the persistent objects, and Start then sends the first request
 * through Services. From there Update polls the flags of Services each frame, moves the bar and
 * leaves once the islands have arrived. If progress stalls it shows a notice whose button calls
 * Reintentar, while an obsolete version brings up a pop-up through VersionObsoleta. Build lays out
 * the nodes and hands the controller those it changes later.
 */
#include "backend/LoadingManager.h"

#include <memory>

#include "backend/AppSettings.h"
#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "economy/EventosTemporales.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/SocialNetwork.h"
#include "platform/Time.h"
#include "platform/Ui.h"
#include "services/CloudMessagingInit.h"
#include "services/FirebaseInit.h"
#include "services/I18N.h"
#include "services/I18NDictionary.h"
#include "services/SoundManager.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAds.h"
#include "services/ZebAnalytics.h"
#include "services/ZebPushManager.h"
#include "social/SocialZeb.h"

using lm::Log;
namespace ui = lm::ui;
namespace palette = lm::palette;

// The one shared object is built on the first call. Changes meant for Services must be made before
// CreaPersistentes passes it on, because an existing Services is not created again.
BackendConfig& LoadingManager::Configuration() {
    static BackendConfig configuration;
    return configuration;
}

// Runs before Start, which needs the Services instance created here to send its first request.
void LoadingManager::Open() {
    AppSettings::Apply();
    I18NDictionary::InitXML();
    IniciaRedSocial();
    ZebAds::InitAdQuality();
    CreaPersistentes();
}

template <typename T, typename... Args>
static void CreaSiFalta(Args&&... args) {
    // Persistent objects outlive this scene, so opening "Loading" again finds the earlier instance
    // and must not add a second one.
    if (T::instance) return;
    lm::SceneManager::Get().AddPersistent(std::make_unique<T>(std::forward<Args>(args)...));
}

void LoadingManager::CreaPersistentes() {
    CreaSiFalta<VariablesRemotas>();
    CreaSiFalta<SoundManager>();
    CreaSiFalta<ZebAnalytics>();
    CreaSiFalta<ZebAds>();
    CreaSiFalta<Services>(Configuration());
    CreaSiFalta<FirebaseInit>();
    CreaSiFalta<CloudMessagingInit>();
    CreaSiFalta<ZebPushManager>();
    CreaSiFalta<EventosTemporales>();
    CreaSiFalta<SocialZeb>();
}

void LoadingManager::IniciaRedSocial() {
    lm::SocialNetwork& network = lm::SocialNetwork::Get();
    // On a later visit the network is already set up, so only the activation is repeated.
    if (network.IsInitialized()) {
        network.ActivateApp();
        return;
    }
    network.Init(
        [](bool ok) {
            if (ok)
                lm::SocialNetwork::Get().ActivateApp();
            else
                Log::Error("Failed to Initialize the Facebook SDK");
        },
        // The network's own screens cover the game: game time stands still meanwhile.
        [](bool gameShown) {
            // Static, so the scale saved when the game is hidden is still there in the later call
            // that shows it again: a scale of 1 is saved, time runs at 0, then 1 is restored.
            static float escalaGuardada = 1;
            if (!gameShown) {
                escalaGuardada = lm::Time::TimeScale();
                lm::Time::SetTimeScale(0);
            } else {
                lm::Time::SetTimeScale(escalaGuardada);
            }
        });
}

// GetURl is the first of the start-up requests whose flags Progreso reads.
void LoadingManager::Start() {
    if (Services::instance) Services::instance->GetURl();
    CuentaDiasDeJuego();
    // The tracking-permission question of phone platforms has no counterpart on this one, and its
    // answer is not used.
}

void LoadingManager::CuentaDiasDeJuego() {
    if (!Services::instance) return;
    std::tm today = Services::instance->LocalDate();
    // std::tm counts months from 0 and years from 1900, so tm_mon 0 becomes 1 and tm_year 124
    // becomes 2024.
    int day = today.tm_mday, month = today.tm_mon + 1, year = today.tm_year + 1900;
    // The first run only records its date and adds no session. That date is not moved afterwards,
    // so a start on another date adds 1, and two starts on the same later day add 2.
    if (!pref::dayOne.Exists()) {
        pref::dayOne.Set(day);
        pref::monthOne.Set(month);
        pref::yearOne.Set(year);
        return;
    }
    if (day != pref::dayOne.Get() || month != pref::monthOne.Get() || year != pref::yearOne.Get())
        pref::sesiones.Add(1);
}

float LoadingManager::Progreso() const {
    Services* s = Services::instance;
    if (!s) return 0;
    // The latest step is tested first, because the flags of earlier steps may still be set: with
    // both the address and the configuration in, the bar must show 0.6 and not 0.3.
    if (s->Flags().loginOk) return 1.0f;
    if (s->Flags().getConfigOk) return 0.6f;
    if (s->Flags().getUrlOk) return 0.3f;
    return 0;
}

void LoadingManager::Update() {
    Services* s = Services::instance;
    // Once enIsla is set nothing more runs here, so the change to the island is requested a single
    // time.
    if (!s || enIsla) return;
    float progreso = Progreso();
    if (rellenoBarra && rellenoBarra->image) rellenoBarra->image->fillAmount = progreso;
    if (s->Flags().islaOk) {
        enIsla = true;
        Log::Info("Entrando en la isla...");
        s->VeALaIslaQueToque();
        return;
    }

    // A start-up step that got no answer leaves the bar where it was: after a while say so and offer
    // to try again, rather than look frozen.
    bool esperandoPopUp = UpdatePopUp && UpdatePopUp->ActiveSelf();
    bool avisoVisible = sinConexion && sinConexion->ActiveSelf();
    // The silence is counted only while the bar stands still and neither pop-up is open, so a
    // player reading one of them does not use up the waiting time. ultimoProgreso starts at -1,
    // which makes the first frame take this branch even at progress 0.
    if (progreso != ultimoProgreso || esperandoPopUp || avisoVisible) {
        ultimoProgreso = progreso;
        sinRespuestaDesde = 0;
        return;
    }
    // Unscaled time keeps counting while the social network's screens hold the time scale at 0.
    sinRespuestaDesde += lm::Time::UnscaledDeltaTime();
    // A request still under way holds the notice back, but the count goes on. If the limit passes
    // meanwhile, the notice appears on the first frame with no request pending and no progress.
    if (sinRespuestaDesde >= Configuration().loadingTimeoutSeconds && s->PendingRequests() == 0 &&
        sinConexion) {
        Log::Warning("Loading: no answer from the server; offering a retry");
        sinConexion->SetActive(true);
    }
}

// Hiding the notice and clearing the count gives the repeated step the full waiting time before
// the notice can return.
void LoadingManager::Reintentar() {
    if (sinConexion) sinConexion->SetActive(false);
    sinRespuestaDesde = 0;
    if (SoundManager::instance) SoundManager::instance->PlayButton();
    if (Services::instance) Services::instance->RetryStartup();
}

// Only the value "2" lets the player go on without updating; with another value the store button
// is the only one left. The link is kept for OpenStore.
void LoadingManager::VersionObsoleta(const std::string& obsolete, const std::string& urlStore) {
    store = urlStore;
    if (UpdatePopUp) UpdatePopUp->SetActive(true);
    if (botonContinue) botonContinue->SetActive(obsolete == "2");
}

// A link is accepted only if it begins with one of the two prefixes, in lower case; an empty one
// is just logged.
void LoadingManager::OpenStore() {
    // The link comes from the server; only web addresses are handed to the browser.
    if (store.rfind("https://", 0) == 0 || store.rfind("http://", 0) == 0)
        lm::Device::OpenURL(store);
    else
        Log::Warning("Loading: the store link is not a web address");
}

// The pop-up closes first, so Update counts silence again while Services carries on with the
// start-up.
void LoadingManager::ContinueWithoutUpdate() {
    if (UpdatePopUp) UpdatePopUp->SetActive(false);
    if (!Services::instance) return;
    Services::instance->ContinuaSinActualizar();
}

void LoadingManager::Build(lm::Scene& scene) {
    lm::Node* root = scene.Root();
    root->size = {1080, 1920};
    auto* manager = scene.AddController<LoadingManager>();
    ui::Gradient(root, "Fondo", {0, 0}, {1080, 1920}, palette::kSkyTop, palette::kSkyBottom);

    lm::Node* logo = ui::Label(root, "Logo", {0, -420}, {900, 220}, "Bingo Lumora", 130, palette::kTextGold);
    logo->text->outlineWidth = 6;
    logo->text->outlineColor = palette::kTextOutline;
    // One ball per column letter, the middle one raised.
    const char* letras[] = {"B", "I", "N", "G", "O"};
    for (int i = 0; i < 5; ++i) {
        // Centres run from -360 to 360 in steps of 180. Y grows downwards, so -120 puts the middle
        // ball, i = 2, above the others at -60.
        lm::Vec2 centro{-360.0f + 180.0f * static_cast<float>(i), i == 2 ? -120.0f : -60.0f};
        lm::Node* bola =
            ui::Circle(root, std::string("Bola") + letras[i], centro, 160, palette::ColumnColour(i));
        ui::Circle(bola, "Cara", {0, 0}, 104, palette::kPanel);
        ui::Label(bola, "Letra", {0, 0}, {100, 90}, letras[i], 64, palette::kTextDark);
    }

    lm::Node* barra = ui::Box(root, "Barra", {0, 520}, {760, 64}, palette::kPanelDark, 32);
    barra->image->outlineWidth = 4;
    barra->image->outlineColor = palette::kPanelDarkEdge;
    // The fill is 16 smaller than the bar both ways, leaving a margin of 8 on each side. It starts
    // empty, and Update sets its fillAmount.
    lm::Node* relleno = ui::Box(barra, "Relleno", {0, 0}, {744, 48}, palette::kGold, 24);
    relleno->image->fillMethod = lm::FillMethod::Horizontal;
    relleno->image->fillAmount = 0;
    manager->rellenoBarra = relleno;
    lm::Node* texto = ui::Label(root, "Texto", {0, 610}, {760, 70}, "", 44, palette::kTextLight);
    // Labels are built with empty text, and the I18N controller gets the key of the phrase to
    // show.
    scene.AddController<I18N>(texto, "cargando");

    // Update pop-up.
    lm::Node* popUp = ui::Empty(root, "UpdatePopUp", {0, 0}, {1080, 1920});
    ui::Box(popUp, "Velo", {0, 0}, {1080, 1920}, palette::kOverlayDim);
    lm::Node* panel = ui::Box(popUp, "Panel", {0, 0}, {900, 760}, palette::kPanel, 40);
    panel->image->outlineWidth = 6;
    panel->image->outlineColor = palette::kPanelEdge;
    scene.AddController<I18N>(ui::Label(panel, "Titulo", {0, -260}, {800, 110}, "", 62, palette::kTextDark),
                              "actualizacionTitulo");
    scene.AddController<I18N>(ui::Label(panel, "Descripcion", {0, -90}, {780, 200}, "", 44,
                                        palette::kTextMuted, lm::HAlign::Centre, lm::FontFace::Text),
                              "actualizacionDesc");
    lm::Node* storeButton = ui::Button(panel, "StoreButton", {0, 110}, {560, 130}, palette::kButtonPrimary,
                                       "", [manager] { manager->OpenStore(); });
    scene.AddController<I18N>(ui::Label(storeButton, "Text", {0, 0}, {520, 110}, "", 56, palette::kTextLight),
                              "actualizar");
    lm::Node* continuar = ui::Button(panel, "ContinueButton", {0, 270}, {560, 120}, palette::kButtonSecondary,
                                     "", [manager] { manager->ContinueWithoutUpdate(); });
    scene.AddController<I18N>(ui::Label(continuar, "Text", {0, 0}, {520, 100}, "", 50, palette::kTextLight),
                              "continuar");
    // Built in full but hidden, so VersionObsoleta only has to switch it on and decide about the
    // continue button.
    popUp->SetActive(false);
    manager->UpdatePopUp = popUp;
    manager->botonContinue = continuar;

    // "No connection" notice.
    lm::Node* aviso = ui::Empty(root, "SinConexion", {0, 0}, {1080, 1920});
    ui::Box(aviso, "Velo", {0, 0}, {1080, 1920}, palette::kOverlayDim);
    lm::Node* avisoPanel = ui::Box(aviso, "Panel", {0, 0}, {880, 620}, palette::kPanel, 40);
    avisoPanel->image->outlineWidth = 6;
    avisoPanel->image->outlineColor = palette::kPanelEdge;
    scene.AddController<I18N>(
        ui::Label(avisoPanel, "Titulo", {0, -200}, {780, 110}, "", 62, palette::kTextDark), "sinConexion");
    scene.AddController<I18N>(ui::Label(avisoPanel, "Descripcion", {0, -40}, {760, 180}, "", 44,
                                        palette::kTextMuted, lm::HAlign::Centre, lm::FontFace::Text),
                              "sinConexionDesc");
    lm::Node* retry = ui::Button(avisoPanel, "Reintentar", {0, 180}, {520, 130}, palette::kButtonPrimary, "",
                                 [manager] { manager->Reintentar(); });
    scene.AddController<I18N>(ui::Label(retry, "Text", {0, 0}, {480, 110}, "", 56, palette::kTextLight),
                              "reintentar");
    // Hidden until Update finds the start-up stalled. Its visible state also stops the silence
    // count there.
    aviso->SetActive(false);
    manager->sinConexion = aviso;
}
