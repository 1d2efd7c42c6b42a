/*
 * Turns the finished match's figures into an animated panel, then settles the result and leaves
 * for another screen. Open builds the nodes, and Init, reached through the hook that Adjunta
 * fills, writes the texts and starts Presentacion. That routine plays the rows one by one and then
 * awaits CuentaTotal, which ends by calling SendScore. Init's values are kept in members because
 * the routines read them seconds after Init has returned. The banner is chosen twice: by plain
 * comparison in Init, and again in SendScore once DecideResultado has given the final result.
 */
#include "match/FinalScreen.h"

#include "match/modelo/Resultado.h"

#include <string>

#include "backend/PreferenceKeys.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "economy/EventosTemporales.h"
#include "match/ColoresPartida.h"
#include "match/MatchLayout.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Trace.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "services/I18NDictionary.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

namespace {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;

// Points added to the shown total on each frame. A total of 1070 takes ten frames, and since the
// step is no multiple of ten the last digit changes too: 107, 214, 321.
constexpr int kPasoCuenta = 107;
// How far to the left of its resting place a row begins its entrance, in canvas units.
constexpr float kDesplazamientoFila = 120;

// Makes the panel's labels. Raycasts are turned off on the text so that it does not catch taps
// meant for what lies around it.
Node* Texto(Node* parent, const std::string& nombre, Vec2 pos, Vec2 size, const std::string& t, float tam,
            Color color, lm::HAlign align) {
    Node* n = ui::Label(parent, nombre, pos, size, t, tam, color, align);
    n->Text().autoFit = true;
    n->text->raycastTarget = false;
    return n;
}

// Builds one result banner, hidden until MuestraBanner picks it. The text is looked up here, once,
// so it keeps the language in force when the panel was built.
Node* Banner(Node* parent, const char* nombre, const char* clave, Color fondo) {
    Node* b = match_layout::SinToques(ui::Box(parent, nombre, {0, -520}, {760, 150}, fondo, 40));
    b->image->outlineWidth = 6;
    b->image->outlineColor = colores::kBlanco;
    Node* t = Texto(b, "texto", {0, 4}, {700, 130}, I18NDictionary::GetText(clave), 84, colores::kBlanco,
                    lm::HAlign::Centre);
    t->text->bold = true;
    t->text->outlineWidth = 4;
    t->text->outlineColor = colores::kNegro.WithAlpha(0.5f);
    b->SetActive(false);
    return b;
}

// A skyline of lit buildings along the bottom; the winter one adds snow on the roofs.
Node* Ciudad(Node* parent, const char* nombre, bool nieve) {
    // The container is 400 high and centred on its own origin, with y growing downwards, so y =
    // 200 is its lower edge and the buildings stand on it.
    Node* c = match_layout::SinToques(ui::Empty(parent, nombre, {0, 760}, {1080, 400}));
    const float anchos[7] = {150, 120, 180, 140, 170, 130, 160};
    const float altos[7] = {260, 340, 220, 380, 290, 240, 320};
    float x = -540;
    // Buildings are placed by their centres from a running left edge. The first, 150 by 260, gets
    // x = -540 + 75 = -465 and y = 200 - 130 = 70. The widths add up to 1050, so the row ends at x
    // = 510. Drawing each one 6 narrower than its slot leaves a gap between neighbours.
    for (int i = 0; i < 7; ++i) {
        float w = anchos[i], h = altos[i];
        Node* edificio = ui::Box(c, "edificio" + std::to_string(i), {x + w / 2, 200 - h / 2}, {w - 6, h},
                                 Color::Hex(i % 2 ? 0x241047 : 0x2E1860), 8);
        // Three windows zigzag down the front: left, right, left, at heights -h/3, -h/12 and h/6
        // from the building's centre.
        for (int v = 0; v < 3; ++v)
            ui::Box(edificio, "ventana" + std::to_string(v), {-w / 4 + (v % 2) * w / 2, -h / 3 + v * h / 4},
                    {w / 5, 22}, colores::kOro.WithAlpha(0.6f), 4);
        if (nieve) ui::Box(edificio, "nieve", {0, -h / 2 + 8}, {w - 2, 18}, colores::kBlanco, 9);
        x += w;
    }
    // The flakes are spread by arithmetic, not at random, so the picture is the same each time.
    // Flake 4 lies at x = -500 + 232 = -268 and y = -160 + (148 % 120) = -132, with size 10 + 4 =
    // 14.
    if (nieve)
        for (int i = 0; i < 18; ++i)
            ui::Circle(c, "copo" + std::to_string(i), {-500.f + i * 58, -160.f + (i * 37 % 120)},
                       10 + i % 3 * 4, colores::kBlanco.WithAlpha(0.8f));
    c->opacity = 0.9f;
    return c;
}

}  // namespace

// The hook holds a bare pointer to the controller, so it must not be called once the scene has let
// the controller go.
FinalScreen* FinalScreen::Adjunta(lm::Scene& scene, MatchHooks& hooks) {
    auto* resumen = scene.AddController<FinalScreen>();
    hooks.finalScreenInit = [resumen](const ResumenPartida& r) { resumen->Init(r); };
    return resumen;
}

// Uses the scene's own panel when there is one and makes a hidden one otherwise. Either way
// ConstruyePanel adds its nodes without looking for earlier ones, so this is meant to run once per
// screen.
void FinalScreen::Open() {
    panel = Find("finalScreen");
    if (!panel) {
        panel = ui::Empty(Root(), "finalScreen", {}, {lm::Engine::kCanvasWidth, lm::Engine::kCanvasHeight});
        panel->SetActive(false);
    }
    ConstruyePanel();
}

void FinalScreen::ConstruyePanel() {
    match_layout::Velo(panel, "velo", 0.75f);
    city = Ciudad(panel, "city", false);
    cityNavidad = Ciudad(panel, "cityNavidad", true);
    cityNavidad->SetActive(false);

    Node* caja = match_layout::SinToques(
        ui::Gradient(panel, "resumen", {0, -40}, {920, 1120}, colores::kPanelClaro, colores::kPanel, 48));
    caja->image->outlineWidth = 6;
    caja->image->outlineColor = colores::kOro;
    caja->image->shadowSize = 24;

    // The fields point at the class's own node members, so the loop below can create a row and
    // store its label, value and animated node where Init and Presentacion look for them.
    struct Fila {
        const char* nombre;
        Node** etiqueta;
        Node** valor;
        Node** animador;
    };
    const Fila filas[6] = {
        {"filaMarcas", &marcasCorrectasTxt, &puntosMarcasCorrectas, &marcasAnimator},
        {"filaVelocidad", &bonificacionVelocidadTxt, &puntosBonificacionVelocidad,
         &bonificacionVelocidadAnimator},
        {"filaBingos", &bingosTxt, &puntosBingos, &bingosAnimator},
        {"filaMultiBingo", &multiBingoTxt, &puntosMultiBingo, &multibingoAnimator},
        {"filaBonificacion", &bonificacionTxt, &puntosBonificacion, &bonificacionAnimator},
        {"filaPenalizacion", &penalizacionTxt, &puntosPenalizacion, &penalizacionAnimator},
    };
    for (int i = 0; i < 6; ++i) {
        // Rows are 100 high at a pitch of 120, so their centres run from -380 to 220. The last one
        // ends at 270, just above the total's box, which starts at 360 - 75 = 285.
        Vec2 pos{0, -380.f + i * 120};
        Node* fila = match_layout::SinToques(
            ui::Box(caja, filas[i].nombre, pos, {840, 100}, colores::kNegro.WithAlpha(0.22f), 24));
        fila->opacity = 0;  // shown by its entrance
        *filas[i].etiqueta =
            Texto(fila, "texto", {-110, 0}, {580, 80}, "", 44, colores::kBlanco, lm::HAlign::Left);
        (*filas[i].etiqueta)->text->rich = true;
        *filas[i].valor =
            Texto(fila, "puntos", {300, 0}, {200, 80}, "0", 48, colores::kOro, lm::HAlign::Right);
        (*filas[i].valor)->text->bold = true;
        *filas[i].animador = fila;
    }
    // Has to follow the loop, which creates the node and gives it the same gold as the other
    // values.
    puntosPenalizacion->text->color = colores::kPerdiendo;

    Node* total =
        match_layout::SinToques(ui::Box(caja, "filaTotal", {0, 360}, {840, 150}, colores::kOro, 36));
    TotalTxt = Texto(total, "TotalTxt", {-180, 0}, {420, 110}, "", 64, colores::kNegro, lm::HAlign::Left);
    TotalTxt->text->bold = true;
    puntosTotales =
        Texto(total, "puntosTotales", {200, 0}, {380, 120}, "0", 88, colores::kNegro, lm::HAlign::Right);
    puntosTotales->text->bold = true;
    // Starts blank and stays so when there is no Services object to read the stored points from.
    puntosFinales = Texto(caja, "puntosFinales", {0, 490}, {600, 60}, "", 36, colores::kLetraSinBoost,
                          lm::HAlign::Centre);

    Ganado = Banner(panel, "Ganado", "hasGanado", colores::kColumna[3]);
    Perdido = Banner(panel, "Perdido", "hasPerdido", colores::kColumna[1]);
    Empatado = Banner(panel, "Empatado", "hasEmpatado", colores::kColumna[0]);
}

// Zero takes the plural, as any count but 1 does: 3 with the "marcasCorrectas" key gives "<b>3</b>
// ", the translated word and a colon. The tags show as bold because the row labels are built with
// rich text on.
std::string FinalScreen::TextoFila(int cuenta, const char* singular, const char* plural) {
    return "<b>" + std::to_string(cuenta) + "</b> " +
           I18NDictionary::GetText(cuenta == 1 ? singular : plural) + ":";
}

// Takes the row's current position as the place to land, so call it only while the row is at rest.
// A null row or any other trigger name is ignored.
void FinalScreen::SetTrigger(Node* animador, const std::string& trigger) {
    if (!animador || trigger != "Iniciar") return;
    // The row slides in from the left while it fades in, then settles with a small punch.
    Vec2 destino = animador->position;
    animador->position = destino - Vec2{kDesplazamientoFila, 0};
    animador->opacity = 0;
    lm::Tweens::Move(animador, destino, 0.3f).SetEase(lm::Ease::OutBack);
    lm::Tweens::Fade(animador, 1, 0.3f);
    lm::Tweens::PunchScale(animador, {0.08f, 0.08f}, 0.3f, 4, 1).SetDelay(0.3f);
}

void FinalScreen::Init(const ResumenPartida& r) {
    Init(r.marcasCorrectas, r.marcasCorrectasPuntos, r.bonificacionesVelocidad,
         r.bonificacionesVelocidadPuntos, r.bingosTotales, r.bingosTotalesPuntos, r.multibingosTotales,
         r.multibingosTotalesPuntos, r.bonificacionesDoblesPuntos, r.bonificacionesDobles, r.penalizaciones,
         r.penalizacionesPuntos, r.puntosAcumulados, r.partidaQuitada);
}

// Texts are written first, then the presentation starts, and the first banner goes up at once
// while the rows are still hidden. The iniciado flag is raised before any counter or analytics
// call, so a second call repeats none of them.
void FinalScreen::Init(int marcasCorrectas, int puntosTotalesMarcasCorrectas, int bonificacionVelocidad,
                       int puntosTotalesBonificacionVelocidad, int bingostotales, int puntosTotalesBingos,
                       int multibingosTotales, int puntosMultibingo, int bonificacionesTotales,
                       int puntosTotalesBonificaciones, int penalizacionesTotales,
                       int puntosTotalesPenalizaciones, int puntosTotalesFinal, bool partidaQuitada) {
    if (iniciado) return;  // one summary per match
    iniciado = true;
    resumen = {marcasCorrectas,       puntosTotalesMarcasCorrectas,
               bonificacionVelocidad, puntosTotalesBonificacionVelocidad,
               bingostotales,         puntosTotalesBingos,
               multibingosTotales,    puntosMultibingo,
               bonificacionesTotales, puntosTotalesBonificaciones,
               penalizacionesTotales, puntosTotalesPenalizaciones,
               puntosTotalesFinal,    partidaQuitada};
    // Kept for SendScore, which passes it to the result rule several seconds later.
    salirPartida = partidaQuitada;
    if (auto* za = ZebAnalytics::instance) {
        za->MandaPuntuacionFinal(puntosTotalesFinal, false);
        za->First_game_finished();
        za->Second_game_finished();
        if (partidaQuitada) za->Game_cancel();
    }
    pref::yaPuedesDaily.Set(1);
    if (auto* sm = SoundManager::instance) sm->PararMusicaPrincipal();
    if (EventosTemporales::NavidadActiva()) {
        if (city) city->SetActive(false);
        if (cityNavidad) cityNavidad->SetActive(true);
    }

    // Writes one row. Either node may be null, in which case that half is skipped.
    auto fila = [](Node* etiqueta, Node* valor, int cuenta, int puntos, const char* singular,
                   const char* plural) {
        if (etiqueta) etiqueta->SetText(TextoFila(cuenta, singular, plural));
        if (valor) valor->SetText(std::to_string(puntos));
    };
    fila(marcasCorrectasTxt, puntosMarcasCorrectas, marcasCorrectas, puntosTotalesMarcasCorrectas,
         "marcaCorrecta", "marcasCorrectas");
    // The same key goes in twice where the wording does not change with the count.
    fila(bonificacionVelocidadTxt, puntosBonificacionVelocidad, bonificacionVelocidad,
         puntosTotalesBonificacionVelocidad, "bonificacionVelocidad", "bonificacionVelocidad");
    fila(bingosTxt, puntosBingos, bingostotales, puntosTotalesBingos, "bingo", "bingos");
    fila(multiBingoTxt, puntosMultiBingo, multibingosTotales, puntosMultibingo, "multiBingo", "multiBingo");
    fila(bonificacionTxt, puntosBonificacion, bonificacionesTotales, puntosTotalesBonificaciones,
         "bonificacionx2", "bonificacionesx2");
    fila(penalizacionTxt, puntosPenalizacion, penalizacionesTotales, puntosTotalesPenalizaciones,
         "penalizacion", "penalizaciones");
    if (TotalTxt) TotalTxt->SetText(I18NDictionary::GetText("total") + ":");

    Services* s = Services::instance;
    // What the previous summary stored plus what this match added to it.
    if (puntosFinales && s) puntosFinales->SetText(std::to_string(s->Match().tusPuntos));

    // CuentaTotal counts up to this member and SendScore posts it, so it is set before the routine
    // that leads to them is started.
    totalPuntos = puntosTotalesFinal;
    StartRoutine(Presentacion(), "PresentacionResumen");

    // Without Services the rival counts as 0, so any positive score shows the winning banner. This
    // comparison uses the rival's score before the new-player rule; SendScore may change the
    // banner afterwards, but the daily counters raised here stay as they are.
    int rival = s ? s->Match().puntosRival : 0;
    if (totalPuntos > rival) {
        MuestraBanner(Ganado);
        pref::misionPartidasGanadasDiarias.Add(1);
    } else if (totalPuntos < rival) {
        MuestraBanner(Perdido);
        pref::misionPartidasPerdidasDiarias.Add(1);
    } else {
        MuestraBanner(Empatado);
    }
}

// At most one banner is left visible. A null argument matches none of the existing nodes and so
// hides them all.
void FinalScreen::MuestraBanner(Node* banner) {
    for (Node* b : {Ganado, Perdido, Empatado})
        if (b) b->SetActive(b == banner);
}

// Timeline: one second for the panel's fade, then six rows at half a second each, so the total
// starts counting about four seconds in. The rows enter in the table's order, bingos first, not
// from top to bottom.
lm::Routine FinalScreen::Presentacion() {
    if (panel) {
        panel->opacity = 0;
        lm::Tweens::Fade(panel, 1, 1);
    }
    co_await lm::WaitSeconds(1);
    // Pairs a note with a row by pointer to member function, so that one loop can play the rising
    // scale along with the entrances.
    struct Paso {
        void (SoundManager::*nota)();
        Node* animador;
    };
    const Paso pasos[6] = {{&SoundManager::PlayDo, bingosAnimator},
                           {&SoundManager::PlayRe, marcasAnimator},
                           {&SoundManager::PlayMi, bonificacionVelocidadAnimator},
                           {&SoundManager::PlayFa, multibingoAnimator},
                           {&SoundManager::PlaySol, bonificacionAnimator},
                           {&SoundManager::PlayLa, penalizacionAnimator}};
    for (const Paso& paso : pasos) {
        if (auto* sm = SoundManager::instance) (sm->*paso.nota)();
        SetTrigger(paso.animador, "Iniciar");
        co_await lm::WaitSeconds(0.5f);
    }
    // The sound runs as a separate routine beside the count, while this one waits for the count
    // and therefore lasts until the score has been sent.
    StartRoutine(SonidoPuntuacion(), "SonidoPuntuacion");
    co_await CuentaTotal();
}

// With 250 points the counter goes 107, 214, 321; the last value is replaced by 250 before the
// routine yields, so the overshoot is not drawn. A total of zero or less skips the loop and is
// written directly.
lm::Routine FinalScreen::CuentaTotal() {
    int contador = 0;
    while (contador < totalPuntos) {
        co_await lm::NextFrame();
        contador += kPasoCuenta;
        if (puntosTotales) puntosTotales->SetText(std::to_string(contador));
        lm::Device::Vibrate();
    }
    // Ends SonidoPuntuacion, which looks at this flag before and after each of its waits.
    sigueReproduciendo = false;
    if (puntosTotales) puntosTotales->SetText(std::to_string(totalPuntos));
    // Leaves the final figure in view for two seconds before SendScore chooses another screen.
    co_await lm::WaitSeconds(2);
    SendScore();
}

lm::Routine FinalScreen::SonidoPuntuacion() {
    while (sigueReproduciendo) {
        co_await lm::WaitRealtime(0.1f);
        // The count may have finished during the wait; without this second look one more sound
        // would play after it.
        if (!sigueReproduciendo) break;
        if (auto* sm = SoundManager::instance) sm->PlayScoring();
    }
}

// Runs its effects once: a non-empty resultado means that the score went out, and the early return
// then protects the counters and the post from a repeat.
void FinalScreen::SendScore() {
    if (PuntuacionEnviada()) return;
    pref::partidaJugadaPubli.Add(1);
    if (auto* za = ZebAnalytics::instance) za->PartidaJugada();
    Services* s = Services::instance;
    if (s) s->SetTusPuntos(totalPuntos);
    // The outcome by the rule the server applies too (the model's own function).
    const int rivalFinal = s ? s->Match().puntosRival : 0;
    const partida::Desenlace d =
        partida::DecideResultado(totalPuntos, rivalFinal, salirPartida, pref::primeras5.Get());
    // Raised only after DecideResultado has read the old value, so this match is judged by the
    // count in force before it.
    if (d.cuentaJugadorNuevo) pref::primeras5.Add(1);
    const int rival = d.puntosRival;
    // The rival's score is written back only when the rule changed it, and before the post, so
    // that the stored match agrees with the result sent.
    if (s && rival != rivalFinal) s->SetPuntosRival(rival);
    resultado = d.resultado;
    // Wins are counted separately for each casino. A result other than "1" or "0" leaves the
    // banner that Init put up.
    if (resultado == "1") {
        pref::partidaGanada.Set(pref::casinoElegido.Get(),
                                pref::partidaGanada.Get(pref::casinoElegido.Get()) + 1);
        MuestraBanner(Ganado);
    } else if (resultado == "0") {
        MuestraBanner(Perdido);
    }
    if (lm::Trace::Enabled())
        lm::Trace::Emit(
            "summary",
            {{"score", totalPuntos}, {"rival", rival}, {"result", resultado}, {"quit", salirPartida}});
    if (s)
        s->SendScore(totalPuntos, resultado);
    else
        lm::Log::Warning("match summary: no backend client, the score ", totalPuntos, " was not posted");
    pref::partidasCambioDeNombre.Add(1);
    EligeSiguienteEscena();  // the load itself happens at the next frame
    // Called after the choice of scene, so the listener can already read SiguienteEscena as well
    // as the result.
    if (alEnviarPuntuacion) alEnviarPuntuacion(*this);
}

// The first match wins: a challenge from the ranking, then one from home, then the ordinary end.
// The flag that decided is cleared on the way, so it does not steer the next match's summary too;
// the ranking case passes the home flag on unchanged.
void FinalScreen::EligeSiguienteEscena() {
    Services* s = Services::instance;
    if (s && s->Match().retoDesdeRanking) {
        s->SetRetoDesde(false, s->Match().retoDesdeHome);
        siguienteEscena = screens::kRanking.str();
        screens::Load(screens::kRanking);
    } else if (s && s->Match().retoDesdeHome) {
        s->SetRetoDesde(false, false);
        // Here the service picks the screen itself, so the name of the operation is recorded in
        // place of a scene name.
        siguienteEscena = "VeALaIslaQueToque";
        s->VeALaIslaQueToque();
    } else {
        // The condition groups as (s && partidaReto) ? ... : ..., so having no Services leads to
        // the ordinary results screen.
        const screens::ScreenName siguiente =
            s && s->Match().partidaReto ? screens::kSocial : screens::kResultadosNew;
        siguienteEscena = siguiente.str();
        screens::Load(siguiente);
    }
}
