/*
 * Builds the prize window and fills its weekly and monthly tables from the ranking summary. Tabla
 * creates the slots place by place and returns them as a flat list, and Pinta relies on that order
 * to find the slot of each prize. The tables are filled when the controller opens and again each
 * time the window is shown.
 */
#include "ranking/PremiosRankingManager.h"

#include <string>

#include "backend/Services.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "ranking/RankingModel.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"

namespace {

namespace ui = lm::ui;
namespace pal = lm::palette;
namespace pl = progression_layout;

// Kind 1 is a coin and 2 a gem; any other value falls through to the booster. ColorDe splits the
// kinds the same way, so a new kind needs a case in both.
lm::Icon IconoDe(int tipo) {
    return tipo == 1 ? lm::Icon::Coin : tipo == 2 ? lm::Icon::Gem : lm::Icon::Booster;
}

lm::Color ColorDe(int tipo) {
    return tipo == 1 ? pal::kGold : tipo == 2 ? pal::kGem : pal::kButtonSecondary;
}

using pantalla::Boton;

// One period's table: a title, then a row per place with its medal and its slots.
std::vector<PremiosRankingManager::Casilla> Tabla(lm::Node* panel, const std::string& nombre, float y,
                                                  const char* titulo, int porPuesto) {
    lm::Node* tabla = ui::Empty(panel, nombre, {0, y}, {760, 420});
    pl::SinToques(ui::Label(tabla, "titulo", {0, -170}, {700, 60}, I18NDictionary::GetText(titulo), 42,
                            pal::kButtonSecondary));
    static constexpr lm::Color kMedallas[] = {lm::Color::Hex(0xFFD54A), lm::Color::Hex(0xD6DCE8),
                                              lm::Color::Hex(0xCD8A4E)};
    std::vector<PremiosRankingManager::Casilla> casillas;
    // The slots divide 600 units starting at x -240, to the right of the medal. With three a place
    // each is 200 wide and they centre at -140, 60 and 260.
    const float ancho = 600.0f / static_cast<float>(porPuesto);
    // Rows centre at -80, 30 and 140, which leaves 14 units between rows 96 high.
    for (int k = 0; k < 3; ++k) {
        lm::Node* fila = pl::SinToques(ui::Box(tabla, "puesto" + std::to_string(k + 1), {0, -80.f + k * 110},
                                               {740, 96}, pal::kPanelDark, 28));
        lm::Node* medalla = pl::SinToques(ui::Circle(fila, "medalla", {-320, 0}, 76, kMedallas[k]));
        pl::SinToques(ui::Label(medalla, "Text", {}, {70, 60}, std::to_string(k + 1), 40, pal::kTextDark));
        for (int j = 0; j < porPuesto; ++j) {
            const float x = -240.f + ancho * (static_cast<float>(j) + 0.5f);
            PremiosRankingManager::Casilla c;
            // The coin is only a placeholder: Pinta sets the real icon, colour and amount.
            c.icono = ui::IconLabel(fila, "icono" + std::to_string(j + 1), {x - ancho / 2 + 30, 0}, 44,
                                    lm::Icon::Coin, pal::kGold);
            c.texto = pl::SinToques(ui::Label(fila, "texto" + std::to_string(j + 1), {x + 24, 0},
                                              {ancho - 70, 56}, "", 36, pal::kTextLight));
            c.texto->text->autoFit = true;
            // All the slots of first place go in before those of second; Pinta's index arithmetic
            // depends on this.
            casillas.push_back(c);
        }
    }
    return casillas;
}

}  // namespace

// The controller is added to the scene and the caller gets a plain pointer to it. The close
// button's handler keeps that pointer too.
PremiosRankingManager* PremiosRankingManager::Construye(lm::Scene& escena, lm::Node* raiz, int porPuesto) {
    auto* m = escena.AddController<PremiosRankingManager>();
    m->ventana = pl::Ventana(raiz, "ventanaPremios", {860, 1160}, I18NDictionary::GetText("premiosRanking"));
    lm::Node* panel = m->ventana->Child("panel");
    pl::BotonCerrar(panel, {860, 1160})->Button().onClick = [m] { m->Cerrar(); };
    // Index 0 is weekly and 1 monthly, as Rellena expects.
    m->casillas[0] = Tabla(panel, "semanal", -230, "semanal", porPuesto);
    m->casillas[1] = Tabla(panel, "mensual", 250, "mensual", porPuesto);
    return m;
}

void PremiosRankingManager::Open() {
    Rellena();
}

void PremiosRankingManager::Rellena() {
    const player::RankingState* r = Services::instance ? &Services::instance->Ranking() : nullptr;
    // Without services an empty value is drawn, so Pinta still runs and hides the slots of an
    // earlier fill.
    Pinta(casillas[0], r ? r->prizesSemanal : lm::Json());
    Pinta(casillas[1], r ? r->prizesMensual : lm::Json());
}

void PremiosRankingManager::Pinta(const std::vector<Casilla>& casillas, const lm::Json& premios) {
    for (const Casilla& c : casillas) {
        // Everything is hidden first, so a place that now has fewer prizes does not keep old ones
        // on show.
        if (c.texto) c.texto->SetActive(false);
        if (c.icono) c.icono->SetActive(false);
    }
    // Below three slots a block would have size zero. The check follows the hiding, so even then
    // no old prize stays visible.
    if (casillas.size() < 3) return;
    // Nine slots give blocks of 3, and the second prize of third place uses slot 2 * 3 + 1 = 7.
    // With ten slots the last one stays hidden.
    const size_t porBloque = casillas.size() / 3;
    const auto tabla = ranking::TablaDePremios(premios, porBloque);
    for (size_t k = 0; k < 3; ++k)
        for (size_t j = 0; j < tabla[k].size(); ++j) {
            // The index is not checked: a place with more than porBloque prizes would run into the
            // next place's slots.
            const Casilla& c = casillas[k * porBloque + j];
            const ranking::CasillaPremio& premio = tabla[k][j];
            if (c.texto) {
                c.texto->SetText(std::to_string(premio.cantidad));
                c.texto->SetActive(true);
            }
            if (c.icono) {
                c.icono->SetText(lm::IconText(IconoDe(premio.tipo)));
                c.icono->text->color = ColorDe(premio.tipo);
                c.icono->SetActive(true);
            }
        }
}

void PremiosRankingManager::Abrir() {
    Boton();
    // Refilled on each opening, so a summary that changed since the last one is picked up.
    Rellena();
    if (ventana) {
        ventana->SetActive(true);
        // Moves the window behind no sibling, including those added under the same parent after it
        // was built.
        ventana->SetAsLastSibling();
    }
}

void PremiosRankingManager::Cerrar() {
    Boton();
    if (ventana) ventana->SetActive(false);
}
