/*
 * Builds the missions button and window once, then shows the three blocks that belong to the
 * current day. Opening the overlay runs the daily check, picks the day, paints the blocks and
 * starts the countdown routine. Collecting a prize sends it by reward type, marks the block and
 * paints again, so the buttons and the badge come from the stored mission state and are not
 * toggled one by one. Blocks are numbered from 1 while the node arrays and kMisiones start at 0,
 * hence the b - 1 in the indexing.
 */
#include "progression/PanelMisiones.h"

#include <cstdio>
#include <ctime>

#include "backend/Services.h"
#include "platform/Palette.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "progression/HomeIslandManager.h"
#include "progression/MisionesDiarias.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

namespace {

using lm::Node;
namespace ui = lm::ui;
namespace pal = lm::palette;
namespace pl = progression_layout;

std::string T(const std::string& clave) {
    return I18NDictionary::GetText(clave);
}

// Reward types 1 and 2 have their own icons; any other value falls through to the booster icon,
// though Recoger sends boosters for type 3 alone.
lm::Icon IconoDe(int tipo) {
    return tipo == 1 ? lm::Icon::Coin : tipo == 2 ? lm::Icon::Gem : lm::Icon::Booster;
}

// Seconds from now to the next local midnight.
int64_t HastaMedianoche() {
    // The result is a day's 86400 seconds less those already elapsed on the local clock: at
    // 23:59:30 that is 86400 - 86370 = 30, and at exactly 00:00:00 it is 86400, shown as 24:00:00.
    const std::time_t ahora = std::time(nullptr);
    std::tm local{};
    localtime_r(&ahora, &local);
    return 86400 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace

PanelMisiones* PanelMisiones::AgregaAIsla(lm::Scene& escena, Node* overlay) {
    auto* p = escena.AddController<PanelMisiones>();
    // The button hangs from the "HomeIsland" child when there is one, so it shows and hides with
    // that part; the window goes on the overlay itself.
    Node* home = overlay->Child("HomeIsland") ? overlay->Child("HomeIsland") : overlay;
    p->boton = pl::Redondo(home, "misionesButton", {-420, 10}, pal::kButtonPrimary, lm::Icon::Check,
                           T("misiones"), 120);
    p->boton->Button().onClick = [p] { p->Abrir(); };
    p->badgeMissiones = ui::Circle(p->boton, "badgeMissiones", {45, -45}, 44, pal::kButtonDanger);
    // With its touch target off, the badge lets a tap on that corner reach the button beneath it.
    p->badgeMissiones->image->raycastTarget = false;
    pl::SinToques(ui::Label(p->badgeMissiones, "Text", {}, {40, 40}, "!", 30, pal::kTextLight));
    p->badgeMissiones->SetActive(false);

    p->ventana = pl::Ventana(overlay, "ventanaMisiones", {900, 1200}, T("misionesDiarias"));
    Node* panel = p->ventana->Child("panel");
    pl::BotonCerrar(panel, {900, 1200})->Button().onClick = [p] { p->Cerrar(); };
    const char* cabeceras[] = {"primerDia", "segundoDia", "tercerDia", "otroDia"};
    // Four headers share one position and start hidden; Pinta shows the one for the day. The
    // fourth reuses the text of day 1, since d = 3 selects the key "dia1".
    for (int d = 0; d < 4; ++d) {
        p->dias[d] =
            pl::SinToques(ui::Label(panel, cabeceras[d], {0, -440}, {700, 70},
                                    T("dia" + std::to_string(d < 3 ? d + 1 : 1)), 50, pal::kButtonSecondary));
        p->dias[d]->SetActive(false);
    }
    for (int b = 1; b <= 9; ++b) {
        // The row repeats every three blocks: block 5 gives (5 - 1) % 3 = 1, so y = -260 + 230 =
        // -30. Blocks 2 and 8 land on the same spot, which works because Pinta activates a single
        // day's blocks.
        const int fila = (b - 1) % 3;
        const auto& premio = misiones::PremioDe(b);
        const std::string n = std::to_string(b);
        Node* bloque =
            ui::Box(panel, "bloque" + n, {0, -260.f + fila * 230}, {800, 200}, pal::kPanelDark, 30);
        bloque->image->raycastTarget = false;
        Node* texto = pl::SinToques(ui::Label(bloque, "texto", {-130, -45}, {500, 70}, T("mision" + n), 38,
                                              pal::kTextLight, lm::HAlign::Left, lm::FontFace::Text));
        texto->text->autoFit = true;
        p->progresoBloque[b - 1] = pl::SinToques(ui::Label(
            bloque, "progresoBloque" + n, {-130, 40}, {500, 60}, "0", 40, pal::kTextGold, lm::HAlign::Left));
        p->progresoBloque[b - 1]->text->autoFit = true;
        // The lambda copies b, so each button keeps its own block number after the loop has moved
        // on. The button stays hidden until Pinta finds its prize collectable.
        Node* recoger = ui::Button(
            bloque, "botonRecoger" + n, {270, 0}, {220, 110}, pal::kButtonPrimary,
            std::to_string(premio.amount), [p, b] { p->Recoger(b); }, 30);
        ui::AddIcon(recoger, IconoDe(premio.rewardType));
        recoger->SetActive(false);
        p->botonRecoger[b - 1] = recoger;
        p->bloques[b - 1] = bloque;
    }
    Node* pie =
        pl::SinToques(ui::Label(panel, "nuevasMisionesEn", {-120, 470}, {420, 60}, T("nuevasMisionesEn"), 36,
                                pal::kTextMuted, lm::HAlign::Right, lm::FontFace::Text));
    pie->text->autoFit = true;
    p->textoDelTemporizador = pl::SinToques(
        ui::Label(panel, "textoDelTemporizador", {220, 470}, {260, 60}, "", 40, pal::kTextDark));
    return p;
}

void PanelMisiones::Open() {
    // The panel is filled before the countdown starts, and with the window still closed, because
    // the badge on the button has to be right without the player opening anything.
    Rellena(misiones::FechaLocalDeHoy());
    StartRoutine(Temporizador(), "Temporizador");
}

void PanelMisiones::Rellena(const std::string& hoy) {
    // The check comes first so that the day is chosen from the state it leaves behind; Pinta then
    // reads the new value of dia.
    misiones::CheckDailyLogin(hoy);
    dia = misiones::SeleccionaDia();
    Pinta();
}

void PanelMisiones::Pinta() {
    for (int d = 0; d < 4; ++d)
        dias[d]->SetActive(d == dia - 1);
    bool badge = false;
    for (int b = 1; b <= 9; ++b) {
        // Integer division maps blocks 1-3 to day 1, 4-6 to day 2 and 7-9 to day 3: block 6 gives
        // 8 / 3 = 2 and block 7 gives 9 / 3 = 3.
        const bool delDia = (b + 2) / 3 == dia;
        bloques[b - 1]->SetActive(delDia);
        if (!delDia) continue;
        const misiones::Bloque e = misiones::EstadoDe(misiones::kMisiones[b - 1], T("misionCompletada"));
        progresoBloque[b - 1]->SetText(e.texto);
        botonRecoger[b - 1]->SetActive(e.recogible);
        // The badge follows the last block that speaks of it: in progress or waiting to be collected.
        if (e.enCurso)
            badge = true;
        else if (e.completada)
            badge = e.recogible;
    }
    badgeMissiones->SetActive(badge);
    if (!badge) {
        // The bounce loops for ever, so it has to be killed before the position is restored;
        // otherwise it would go on moving a hidden badge. Clearing rebotando lets a later paint
        // start it again.
        lm::Tweens::KillTarget(badgeMissiones);
        badgeMissiones->position = {45, -45};
        rebotando = false;
    }
    // Pinta runs again after each collection, so the flag keeps a second endless tween from being
    // stacked on the first. Starting from rest, the badge swings between y = -45 and y = -55.
    if (badge && !rebotando) {
        rebotando = true;
        lm::Tweens::MoveY(badgeMissiones, badgeMissiones->position.y - 10, 0.6f)
            .SetEase(lm::Ease::OutQuad)
            .SetLoops(-1, lm::LoopType::Yoyo);
    }
}

void PanelMisiones::Abrir() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
    if (ZebAnalytics::instance) ZebAnalytics::instance->ClickDailyMission();
    // Nothing is repainted here; the window shows what the last Pinta left in it.
    ventana->SetActive(true);
}

void PanelMisiones::Cerrar() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
    ventana->SetActive(false);
}

void PanelMisiones::Recoger(int bloque) {
    // The bounds-checked at() throws for a number outside the table: 0 becomes a huge size_t, not
    // a read before the first mission.
    const misiones::Mision& m = misiones::kMisiones.at(static_cast<size_t>(bloque - 1));
    if (pref::misionVolverARecoger.Get(m.posicionEnDia) == 2) return;  // already collected today
    const auto& premio = misiones::PremioDe(bloque);
    const int cantidad = static_cast<int>(premio.amount);
    if (SoundManager::instance) SoundManager::instance->PlayButton();
    if (Services* s = Services::instance) {
        if (premio.rewardType == 1) s->RecogerMisionCoins(cantidad);
        if (premio.rewardType == 2) s->RecogerMisionGemas(cantidad);
        if (premio.rewardType == 3) s->RecogerMisionBoosters(cantidad);
    }
    if (ZebAnalytics::instance) {
        // The three arguments are coins, gems and boosters; the two that do not match the reward
        // type go out as 0.
        ZebAnalytics::instance->MandaRecompensaDailyMission(premio.rewardType == 1 ? cantidad : 0,
                                                            premio.rewardType == 2 ? cantidad : 0,
                                                            premio.rewardType == 3 ? cantidad : 0);
    }
    // The mark has to come before Pinta, which reads the block's state again to hide the button
    // and settle the badge. The home counters are refreshed last, after the prize has been sent.
    misiones::MarcaRecogida(bloque);
    Pinta();
    if (auto* home = SceneController<HomeIslandManager>()) home->UpdateCoins();
}

lm::Routine PanelMisiones::Temporizador() {
    for (;;) {
        const int64_t resto = HastaMedianoche();
        char texto[16];
        // Hours, minutes and seconds are split from the remainder: 3725 becomes 01:02:05. The
        // longest text, 24:00:00, takes 9 of the 16 bytes with its terminator.
        std::snprintf(texto, sizeof texto, "%02lld:%02lld:%02lld", static_cast<long long>(resto / 3600),
                      static_cast<long long>(resto % 3600 / 60), static_cast<long long>(resto % 60));
        textoDelTemporizador->SetText(texto);
        // The wait hands control back between updates; without it this endless loop would never
        // let the frame go on.
        co_await lm::WaitSeconds(1);
    }
}
