/*
 * Builds a two-step popup and connects it to the island home in both directions: the home calls
 * the installed hook to set a prize up, and the collect button asks the home to close it. Init can
 * run many times on the same nodes, so it first undoes what the previous transition left behind.
 * The continue button then swaps the position step for the prize step, which Init has already
 * filled in.
 */
#include "progression/PremioRanking.h"

#include <string>

#include "backend/Services.h"
#include "platform/Palette.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "progression/HomeIslandManager.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"
#include "services/SoundManager.h"

namespace {

using lm::Color;
using lm::Node;
namespace ui = lm::ui;
namespace pal = lm::palette;
namespace pl = progression_layout;

std::string T(const char* clave) {
    return I18NDictionary::GetText(clave);
}

Node* Medalla(Node* medalla, const char* nombre, Color color, int puesto) {
    Node* m = pl::SinToques(ui::Circle(medalla, nombre, {}, 220, color));
    m->image->outlineWidth = 10;
    m->image->outlineColor = pal::kPanelEdge;
    pl::Titulo(m, "numero", {0, 10}, {200, 140}, std::to_string(puesto), 110);
    ui::IconLabel(m, "copa", {0, -150}, 80, lm::Icon::Trophy, color);
    // The three medals are built on the same spot and start hidden; Init activates the one that
    // matches the position.
    m->SetActive(false);
    return m;
}

// One slot: an icon and an amount side by side.
void Casilla(Node* panel, float y, lm::Icon icono, Color color, Node*& texto, Node*& imagen, const char* t,
             const char* i) {
    // Both nodes are handed back through reference parameters, so the controller's fields are
    // filled here and Init can write to them later.
    imagen = ui::IconLabel(panel, i, {-120, y}, 90, icono, color);
    texto = pl::SinToques(ui::Label(panel, t, {80, y}, {300, 90}, "0", 64, pal::kTextDark));
    texto->text->autoFit = true;
}

void Escribe(Node* texto, Node* imagen, int64_t cantidad) {
    // A prize with none of some currency hides that whole slot, icon included, so the player sees
    // no bare 0. The other slots keep their places.
    const bool hay = cantidad > 0;
    imagen->SetActive(hay);
    texto->SetActive(hay);
    texto->SetText(std::to_string(cantidad));
}

}  // namespace

PremioRanking* PremioRanking::AgregaAIsla(lm::Scene& escena, Node* overlay, HomeIslandManager& home) {
    auto* p = escena.AddController<PremioRanking>();
    Node* capa = pl::Ventana(overlay, "premiosRankingOverlay", {860, 1000}, T("premioRankingTitulo"));
    Node* panel = capa->Child("panel");
    p->popup = capa;
    p->tituloRanking =
        pl::SinToques(ui::Label(panel, "tituloRanking", {0, -340}, {760, 70}, "", 48, pal::kButtonSecondary));
    p->tituloRanking->text->autoFit = true;

    p->posicion = ui::Empty(panel, "posicion", {0, 40}, {800, 700});
    p->medalla = ui::Empty(p->posicion, "medalla", {0, -40}, {260, 260});
    p->pos1 = Medalla(p->medalla, "pos1", pal::kGold, 1);
    p->pos2 = Medalla(p->medalla, "pos2", Color::Hex(0xD6DCE8), 2);
    p->pos3 = Medalla(p->medalla, "pos3", Color::Hex(0xCD8A4E), 3);
    ui::AddIcon(ui::Button(p->posicion, "continuar", {0, 280}, {420, 110}, pal::kButtonPrimary,
                           T("continuar"), [p] { p->TransicionPosicionAPremios(); }),
                lm::Icon::Right);

    p->premios = ui::Empty(panel, "premios", {0, 40}, {800, 700});
    Casilla(p->premios, -200, lm::Icon::Coin, pal::kGold, p->premioText, p->premioImage, "premioText",
            "premioImage");
    Casilla(p->premios, -60, lm::Icon::Gem, pal::kGem, p->premioText2, p->premioImage2, "premioText2",
            "premioImage2");
    Casilla(p->premios, 80, lm::Icon::Booster, pal::kButtonSecondary, p->premioText3, p->premioImage3,
            "premioText3", "premioImage3");
    // The lambda holds the home by reference, so the home controller must live as long as this
    // button. Pressing it sends no prize from here; it just asks the home to close the popup.
    ui::AddIcon(ui::Button(p->premios, "recoger", {0, 280}, {420, 110}, pal::kButtonPrimary, T("recoger"),
                           [&home] {
                               if (SoundManager::instance) SoundManager::instance->PlayButton();
                               home.CerrarPremiosRanking();
                           }),
                lm::Icon::Check);
    p->premios->SetActive(false);
    // The home knows nothing of this class: it calls the hook with the prize and a weekly flag,
    // which is turned into the ranking type here.
    home.preparaPremiosRanking = [p](const lm::Json& premio, bool semanal) {
        p->Init(premio, semanal ? TipoRanking::Semanal : TipoRanking::Mensual);
    };
    return p;
}

void PremioRanking::Init(const lm::Json& premio, TipoRanking tipo) {
    tipoRanking = tipo;
    // A transition lasts half a second and may still be running when the next prize arrives. Its
    // tweens are stopped before the values are reset, or they would go on shrinking and fading the
    // position step.
    lm::Tweens::KillTarget(posicion);
    lm::Tweens::KillTarget(premios);
    posicion->SetActive(true);
    // The previous transition ended with this step at scale 0, opacity 0 and inactive, so all
    // three have to be restored for a second prize to be visible.
    posicion->scale = {1, 1};
    posicion->opacity = 1;
    premios->SetActive(false);
    const bool semanal = tipo == TipoRanking::Semanal;
    tituloRanking->SetText(T(semanal ? "semanal" : "mensual"));
    if (Services::instance) Services::instance->PremioRankingMostrado(semanal);
    const ranking::PremioGanado p = ranking::LeePremio(premio);
    Escribe(premioText, premioImage, p.coins);
    Escribe(premioText2, premioImage2, p.gems);
    Escribe(premioText3, premioImage3, p.boosters);
    // A medal value outside 1 to 3 leaves all three hidden.
    pos1->SetActive(p.medalla == 1);
    pos2->SetActive(p.medalla == 2);
    pos3->SetActive(p.medalla == 3);
    // Shown last, once title, amounts and medal belong to the new prize.
    popup->SetActive(true);
}

void PremioRanking::TransicionPosicionAPremios() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
    // The completion callback captures the node itself, not the controller. The position step is
    // deactivated only when the shrink ends, so it stays visible while it animates.
    Node* pos = posicion;
    lm::Tweens::Scale(pos, 0.0f, 0.5f).SetEase(lm::Ease::InBack).OnComplete([pos] { pos->SetActive(false); });
    lm::Tweens::Fade(pos, 0, 0.5f).SetEase(lm::Ease::Linear);
    premios->SetActive(true);
    // The prize step starts from nothing and grows during the same half second in which the
    // position step shrinks, so the two cross over.
    premios->scale = {0, 0};
    premios->opacity = 0;
    lm::Tweens::Scale(premios, 1.0f, 0.5f).SetEase(lm::Ease::OutBack);
    lm::Tweens::Fade(premios, 1, 0.5f).SetEase(lm::Ease::Linear);
}
