/*
 * Builds and runs the match window that offers a booster: a timed offer, a view for having no
 * uses, and a first-time tutorial. Open finds the nodes and wires the buttons,
 * SetUsosBoosterComunes picks the view for one booster, and Mostrar makes the window visible. The
 * offer ends through TiraBooster, the close button or the countdown. The window passes the
 * player's actions to the match model through enlace, and the flag usado tells Cerrar whether the
 * booster was fired.
 */
#include "match/UsosBoosterComunes.h"

#include <cmath>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/BotonBooster.h"
#include "match/ColoresPartida.h"
#include "match/MatchLayout.h"
#include "match/TextosPartida.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAds.h"
#include "services/ZebAnalytics.h"

namespace ui = lm::ui;

// The three views are siblings inside one panel, and the code that opens the window switches them
// on and off. Names matter, because Open looks the nodes up by path and uses most of them without
// a null test.
lm::Node* UsosBoosterComunes::Construye(lm::Node* root) {
    lm::Node* velo = match_layout::Velo(root, "UsosBoosterComunes");
    velo->SetActive(false);
    lm::Node* p = match_layout::Panel(velo, "panel", {0, 0}, {940, 1100}, "");
    // The booster's picture heads both the offer and the first booster's tip, which would otherwise show
    // a line of text alone in the tall window.
    lm::Node* img = match_layout::SinToques(ui::Circle(p, "boosterImage", {0, -260}, 240, colores::kOro));
    ui::Label(img, "icono", {}, {220, 220}, "", 110, colores::kBlanco, lm::HAlign::Centre,
              lm::FontFace::Text);
    lm::Node* normal = ui::Empty(p, "tiradaNormal", {}, {940, 1100});
    lm::Node* d = ui::Label(normal, "descripcionBooster", {0, -20}, {840, 200}, "", 40, colores::kBlanco);
    d->Text().wrap = true;
    d->Text().autoFit = true;
    ui::Label(normal, "tiempo", {0, 130}, {300, 90}, "10s", 72, colores::kOro)->Text().bold = true;
    ui::Label(normal, "tiradasDisponibles", {0, 215}, {600, 60}, "0", 40, colores::kBlanco);
    // Both counters stand in the same place and receive the same text; this one starts hidden.
    ui::Label(normal, "tiradasDisponibles2Cartones", {0, 215}, {600, 60}, "0", 40, colores::kBlanco)
        ->SetActive(false);
    // The free and the paid button share one position, so exactly one of them is made active for
    // each offer.
    ui::Button(normal, "botonFree", {0, 350}, {460, 130}, colores::kColumna[3], "Free", {}, 40);
    ui::Button(normal, "botonNormal", {0, 350}, {460, 130}, colores::kOro, Traduce("usar") + " (1)", {}, 40);
    lm::Node* sin = ui::Empty(p, "sinBoosters", {}, {940, 1100});
    sin->SetActive(false);
    ui::Label(sin, "texto", {0, -80}, {820, 300}, Traduce("sinBoostersDesc"), 44, colores::kBlanco)
        ->Text()
        .wrap = true;
    ui::Button(sin, "botonVideo", {0, 250}, {520, 130}, colores::kColumna[0], Traduce("verVideo"), {}, 40);
    lm::Node* tut = ui::Empty(p, "tutorial", {}, {940, 1100});
    tut->SetActive(false);
    ui::Label(tut, "texto", {0, -60}, {820, 400}, Traduce("primerBoosterTip"), 42, colores::kBlanco)
        ->Text()
        .wrap = true;
    ui::Button(tut, "continuar", {0, 300}, {460, 120}, colores::kLila, Traduce("continuar"), {}, 40);
    lm::Node* ya = match_layout::SinToques(
        ui::Box(p, "yaTienesBoosters", {0, -430}, {700, 80}, colores::kColumna[3], 40));
    ui::Label(ya, "texto", {}, {680, 70}, Traduce("yaTienesBoosters"), 36, colores::kBlanco);
    ya->SetActive(false);
    lm::Node* tip =
        match_layout::SinToques(ui::Box(p, "tutorialPrimerBooster", {0, 470}, {800, 90}, colores::kLila, 40));
    ui::Label(tip, "texto", {}, {780, 80}, Traduce("primerBoosterTip"), 34, colores::kBlanco);
    tip->SetActive(false);
    ui::Button(p, "cerrar", {400, -480}, {90, 90}, colores::kColumna[1], "X", {}, 45);
    return velo;
}

void UsosBoosterComunes::Open() {
    ventana = Find("UsosBoosterComunes");
    if (!ventana) return;
    tiradaNormal = ventana->Find("panel/tiradaNormal");
    sinBoosters = ventana->Find("panel/sinBoosters");
    tutorial = ventana->Find("panel/tutorial");
    yaTienesBoosters = ventana->Find("panel/yaTienesBoosters");
    tutorialPrimerBooster = ventana->Find("panel/tutorialPrimerBooster");
    titulo = ventana->Find("panel/titulo");
    descripcionBooster = tiradaNormal->Child("descripcionBooster");
    tiempo = tiradaNormal->Child("tiempo");
    tiradasDisponibles = tiradaNormal->Child("tiradasDisponibles");
    tiradasDisponibles2Cartones = tiradaNormal->Child("tiradasDisponibles2Cartones");
    boosterImage = ventana->Find("panel/boosterImage");
    botonFree = tiradaNormal->Child("botonFree");
    botonNormal = tiradaNormal->Child("botonNormal");
    // Both buttons run the same method; esGratis, not the button pressed, decides whether a use is
    // required.
    botonFree->Button().onClick = [this] { TiraBooster(); };
    botonNormal->Button().onClick = [this] { TiraBooster(); };
    sinBoosters->Find("botonVideo")->Button().onClick = [this] { VerVideo(); };
    tutorial->Find("continuar")->Button().onClick = [this] { TutorialContinuar(); };
    ventana->Find("panel/cerrar")->Button().onClick = [this] {
        // The model is told before Cerrar hides the window, because Visible would be false
        // afterwards. After a use there is nothing to cancel, so the message is skipped.
        if (Visible() && !usado) enlace.Aplica(partida::TipoEntrada::cerrarVentana);
        Cerrar(false);
    };
}

void UsosBoosterComunes::Start() {
    // Both counters start again from zero on each match screen; other scenes leave them alone.
    if (GetScene() && GetScene()->Name().find("Game") != std::string::npos) {
        pref::videoBoosterVistos.Set(0);
        pref::number_boosters_not_used.Set(0);
    }
}

void UsosBoosterComunes::MuestraUsos() const {
    if (enlace.muestraUsos) enlace.muestraUsos();
}

void UsosBoosterComunes::Mostrar() {
    if (!ventana) return;
    ventana->SetActive(true);
    ventana->opacity = 1;
}

bool UsosBoosterComunes::Visible() const {
    return ventana && ventana->ActiveSelf();
}

void UsosBoosterComunes::SetUsosBoosterComunes(TipoBooster tipo, bool free) {
    if (!ventana) return;
    // A pulse stopped halfway can leave the seconds enlarged, so the scale is put back to 1 as
    // well.
    if (pulso) lm::Tweens::Kill(pulso, false);
    pulso = 0;
    if (tiempo) tiempo->scale = {1, 1};
    yaTienesBoosters->SetActive(false);
    tutorialPrimerBooster->SetActive(false);
    // These two flags belong to a single offer. A leftover usado would block TiraBooster and make
    // Cerrar treat the new window as already used.
    paraTiempo = false;
    usado = false;
    botonFree->SetActive(free);
    botonNormal->SetActive(!free);
    int usos = Services::instance ? Services::instance->Boosters().usosBooster : 0;
    tiradasDisponibles->SetText(std::to_string(usos));
    tiradasDisponibles2Cartones->SetText(std::to_string(usos));
    // Both tables are indexed by the numeric value of TipoBooster, so their order must follow the
    // enum: 0 golden ball, 1 free daub, 2 double points, 3 time.
    static constexpr const char* kTitulos[4] = {"bolaDeOro", "marcaLibre", "doblePuntos", "time"};
    static constexpr const char* kDescripciones[4] = {"bolaDeOroDesc", "marcaLibreDesc", "doblePuntosDesc",
                                                      "tiempoDesc"};
    int i = static_cast<int>(tipo);
    if (titulo) titulo->SetText(Traduce(kTitulos[i]));
    descripcionBooster->SetText(Traduce(kDescripciones[i]));
    if (lm::Node* icono = boosterImage->Child("icono")) icono->SetText(BotonBooster::Icono(tipo));
    boosterSeleccionado = tipo;
    esGratis = free;
    tiradaNormal->SetActive(true);
    sinBoosters->SetActive(false);
    tutorial->SetActive(false);
    // A free offer opens even with zero uses; a paid one without uses goes to the no-uses view.
    if (usos > 0 || free) {
        ArrancaCuentaAtras(false);
        // In casino 1, the first offer shows the tutorial in place of the offer. The preference is
        // set at once so that it happens a single time. The countdown just started is stopped and
        // the model is told to wait, and TutorialContinuar undoes both.
        if (pref::tutorialBoostersObligatorios.Get() <= 0 && pref::casinoElegido.Get() == 1) {
            pref::tutorialBoostersObligatorios.Set(1);
            tiradaNormal->SetActive(false);
            tutorial->SetActive(true);
            cuentaAtras.Stop();
            primerBooster = true;
            enlace.Aplica(partida::TipoEntrada::esperaVentana);
        }
    } else {
        // No countdown runs in this view, so the player can take any time to decide about the
        // video.
        cuentaAtras.Stop();
        tiradaNormal->SetActive(false);
        sinBoosters->SetActive(true);
    }
    // The no-uses view has its own text where the picture stands.
    boosterImage->SetActive(!sinBoosters->ActiveSelf());
}

void UsosBoosterComunes::ArrancaCuentaAtras(bool trasVideo) {
    // Stopping the old countdown first keeps two routines from lowering restante together or
    // closing the window twice.
    cuentaAtras.Stop();
    cuentaAtras = StartRoutine(CuentaAtrasElegir(trasVideo), "CuentaAtrasElegir");
}

lm::Routine UsosBoosterComunes::CuentaAtrasElegir(bool trasVideo) {
    const float segundos = trasVideo ? kSegundosTrasVideo : 10.0f;
    tiempo->SetText(std::to_string(static_cast<int>(segundos)) + "s");
    restante = segundos;
    // The full figure stays on screen for one second. A normal offer therefore shows 10s,
    // continues from 9 and then falls by frame time.
    co_await lm::WaitSeconds(1.0f);
    restante = segundos - 1;
    bool pulsando = false;
    while (restante > 0) {
        co_await lm::NextFrame();
        restante -= lm::Time::DeltaTime();
        // Rounding up keeps 1s on screen until the time is really over: 0.4 left shows 1s. The
        // lower bound covers a last frame that takes restante below zero.
        tiempo->SetText(std::to_string(std::max(0, static_cast<int>(std::ceil(restante)))) + "s");
        // The flag starts the pulse once, on the first frame with 4 seconds or less. Its id is
        // kept so that the next offer can stop it.
        if (!pulsando && restante <= 4) {
            pulsando = true;
            pulso = lm::Tweens::Scale(tiempo, 1.3f, 1.0f).SetLoops(4, lm::LoopType::Yoyo).Id();
        }
    }
    tiempo->SetText("0s");
    // The model closes its window at the same moment; without one (no match) the view closes itself.
    if (!enlace.Modelo()) Cerrar(true);
}

void UsosBoosterComunes::TiraBooster() {
    // Only the offer on screen can be taken: not from the no-uses view, nor a paid use without uses.
    if (!Visible() || usado || !tiradaNormal->ActiveSelf()) return;
    int usos = Services::instance ? Services::instance->Boosters().usosBooster : 0;
    if (!esGratis && usos <= 0) return;
    // Set before the model is called and before Cerrar: it blocks a second press and tells Cerrar
    // that the booster was fired.
    usado = true;
    cuentaAtras.Stop();
    if (auto* za = ZebAnalytics::instance) {
        if (esGratis)
            za->BoosterGratisGastado();
        else
            za->BoosterNormalGastado();
    }
    // On the first use of a time booster, Cerrar has to stop the clock again after releasing it,
    // and this flag asks for that.
    if (boosterSeleccionado == TipoBooster::boosterTiempo && pref::PrimeraVezTiempo.Get() == 0)
        paraTiempo = true;
    // The model spends the use and fires the booster; the screen shows it from the model's events.
    enlace.Aplica(partida::TipoEntrada::usarVentana);
    Cerrar(false);
}

// Returns at once when the window is already hidden, so a second call has no effect on the clock.
void UsosBoosterComunes::Cerrar(bool tiempoTerminado) {
    if (!Visible()) return;
    cuentaAtras.Stop();
    if (enlace) {
        // Closed without a use, the window gives the clock back whatever the kind: only a golden ball or a
        // free daub that was fired keeps it stopped. (After the match's end the clock stays stopped.)
        bool suelta = boosterSeleccionado == TipoBooster::doblePuntos ||
                      boosterSeleccionado == TipoBooster::boosterTiempo || tiempoTerminado || !usado;
        if (suelta) enlace.SueltaReloj();
        // The tip a first use opened keeps it stopped until it is closed.
        if (paraTiempo || (enlace.avisoAbierto && enlace.avisoAbierto())) enlace.ParaReloj();
    }
    pref::number_boosters_not_used.Add(1);
    ventana->SetActive(false);
}

void UsosBoosterComunes::VerVideo() {
    if (!Visible()) return;
    // The window stays open behind the advert; VerVideoCB later turns the no-uses view back into
    // an offer.
    if (auto* ads = ZebAds::instance)
        ads->VerRewardedAd(
            Services::instance ? Services::instance->Remote().placementBoosters : std::string(), false);
    pref::videoBoosterVistos.Add(1);
}

void UsosBoosterComunes::VerVideoCB() {
    if (!ventana) return;
    // The advert's two uses and longer wait are granted by the advert source, which no server that replays
    // the match can see: such a match is not offered for verification.
    if (enlace.acreditaVideo) enlace.acreditaVideo(kSegundosTrasVideo);
    // The view switches back by hand, since SetUsosBoosterComunes is not run again: the booster
    // chosen before the video stays selected, and the picture hidden with the no-uses view
    // returns.
    tiradaNormal->SetActive(true);
    sinBoosters->SetActive(false);
    boosterImage->SetActive(true);
    yaTienesBoosters->SetActive(true);
    tiradasDisponibles->SetText("2");
    tiradasDisponibles2Cartones->SetText("2");
    ArrancaCuentaAtras(true);
    MuestraUsos();
}

void UsosBoosterComunes::TutorialContinuar() {
    tiradaNormal->SetActive(true);
    // The model is told to go on only if the tutorial was really open, so the test must come
    // before the tutorial is hidden.
    if (tutorial->ActiveSelf()) enlace.Aplica(partida::TipoEntrada::sigueVentana);
    tutorial->SetActive(false);
    // The wait restarts from the full 10 seconds, so reading the tutorial costs the player no
    // time.
    ArrancaCuentaAtras(false);
    if (primerBooster) tutorialPrimerBooster->SetActive(true);
}

// Spends one use and puts the booster code obtained into the first empty box of 1 to 8. With boxes
// 3, 0, 0 the code goes to box 2.
void UsosBoosterComunes::RestarUsoBooster() {
    // Boxes are numbered from 1, so 0 can stand for no empty box found.
    int libre = 0;
    for (int n = 1; n <= 8; ++n)
        if (pref::Booster.Get(n) == 0) {
            libre = n;
            break;
        }
    int codigo = DameUnBoosterRestante();
    if (libre) pref::Booster.Set(libre, codigo);
}

// Spends one use and returns the booster code that the service gives, or 0 without a Services
// instance. The shown uses are refreshed after the spending so that they include it.
int UsosBoosterComunes::DameUnBoosterRestante() {
    int codigo = 0;
    if (Services* s = Services::instance) codigo = s->GastaUsoDeBooster();
    MuestraUsos();
    return codigo;
}
