/*
 * Lets the player pick a prize tier and requests a challenge match against a stored rival. Abrir
 * keeps the rival's data and calls Init, which labels the tiers from the configuration and resets
 * the choice. BotonReward records the choice in elegido, and EmpezarReto turns it into a prize id
 * for the request. Tiers are numbered from 1 for callers, while the arrays and the configuration
 * list count from 0.
 */
#include "social/VentanaRetar.h"

#include "backend/ReplyJson.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "services/ZebAnalytics.h"
#include "social/PiezasSociales.h"

namespace {

namespace ui = lm::ui;
namespace pal = lm::palette;

// The kind is compared as text, as Init reads it from the reply. Any other text, an empty one
// included, gives nullptr, and Init then leaves that button's label alone.
const char* PalabraDeTipo(const std::string& tipo) {
    if (tipo == "1") return "monedasReto";
    if (tipo == "2") return "gemas";
    if (tipo == "3") return "tiradasBooster";
    return nullptr;
}

}  // namespace

VentanaRetar::VentanaRetar(lm::Node* raiz) {
    ventana = social::Ventana(raiz, "VentanaRetar", {900, 1000}, "retoTitulo");
    lm::Node* panel = ventana->Child("panel");
    lm::Node* foto = ui::Circle(panel, "foto", {0, -270}, 170, pal::kButtonSecondary);
    ui::IconLabel(foto, "icono", {}, 100, lm::Icon::Challenge, pal::kTextLight);
    nombre = ui::Label(panel, "nombreRival", {0, -140}, {760, 70}, "", 50, pal::kTextDark);
    nombre->text->autoFit = true;
    ui::Label(panel, "apuesta", {0, -60}, {760, 56}, social::T("apuesta"), 40, pal::kTextMuted);
    for (int i = 0; i < kNiveles; ++i) {
        // Fills a grid of two by two, row by row: tiers 1 and 2 at height 50, tiers 3 and 4 at
        // 180, with odd tiers on the left.
        const lm::Vec2 pos{(i % 2 == 0 ? -200.f : 200.f), i < 2 ? 50.f : 180.f};
        // The index is captured by value, so each button keeps its own tier after the loop has
        // moved on.
        niveles[i] = ui::Button(
            panel, "BotonReward" + std::to_string(i + 1), pos, {360, 110}, pal::kButtonSecondary, "-",
            [this, i] { BotonReward(i + 1); }, 30);
        niveles[i]->Child("Text")->text->autoFit = true;
    }
    empezar = ui::Button(
        panel, "EmpezarReto", {0, 370}, {520, 130}, pal::kButtonPrimary, social::T("retar"),
        [this] { EmpezarReto(); }, 40);
    ui::AddIcon(empezar, lm::Icon::Challenge);
}

void VentanaRetar::Abrir(const std::string& id, const std::string& nombreVisto, const std::string& foto) {
    idRival = id;
    nombreRival = nombreVisto;
    fotoRival = foto;
    nombre->SetText(nombreVisto);
    social::PintaFoto(ventana->Child("panel")->Child("foto"), foto);
    // Runs before the window is shown, so the labels and the choice are already set when it
    // appears.
    Init();
    ventana->SetActive(true);
    ventana->SetAsLastSibling();
}

void VentanaRetar::Init() {
    const lm::Json* premios = Services::instance ? &Services::instance->Remote().challenge_prizes : nullptr;
    for (int i = 0; i < kNiveles; ++i) {
        const lm::Json& premio = premios ? reply::At(*premios, i) : reply::Null();
        const char* palabra = PalabraDeTipo(reply::Text(reply::Field(premio, "reward_type")));
        if (palabra)
            niveles[i]->Child("Text")->SetText(reply::Text(reply::Field(premio, "cost_amount")) + " " +
                                               social::T(palabra));
        // A tier the configuration does not give cannot be chosen.
        niveles[i]->Button().interactable = !premio.is_null();
    }
    // Puts the choice back to the last tier on each opening and recolours all the buttons. The
    // first opening makes no click sound, since elegido already starts at that tier.
    BotonReward(kNiveles);
    // Undoes the lock that EmpezarReto sets once it has sent a request.
    empezar->Button().interactable = true;
}

void VentanaRetar::BotonReward(int nivel) {
    if (nivel < 1 || nivel > kNiveles) return;
    // Must compare before elegido is overwritten below; picking the tier that is already chosen
    // stays silent.
    if (nivel != elegido) social::Boton();
    elegido = nivel;
    for (int i = 0; i < kNiveles; ++i)
        niveles[i]->image->color = i + 1 == nivel ? pal::kBingoGoldBottom : pal::kButtonSecondary;
}

// Tier 4 reads entry 3 of the list. The result is empty without Services, and EmpezarReto takes an
// empty id as a reason not to start.
std::string VentanaRetar::PremioElegido() const {
    if (!Services::instance) return {};
    return reply::Text(
        reply::Field(reply::At(Services::instance->Remote().challenge_prizes, elegido - 1), "id"));
}

void VentanaRetar::EmpezarReto() {
    Services* s = Services::instance;
    const std::string premio = PremioElegido();
    // Checked before the sound, the analytics and the requests, so an incomplete challenge has
    // none of these effects.
    if (!s || premio.empty() || idRival.empty()) return;
    social::Boton();
    if (ZebAnalytics::instance) ZebAnalytics::instance->SendMilestone("challenge_requested", true);
    // Sets the first flag when the ranking screen is active and passes the current home flag back
    // in, so that one keeps its value.
    if (screens::IsActive(screens::kRanking)) s->SetRetoDesde(true, s->Match().retoDesdeHome);
    if (daily) s->GetDailyMatchPlayed();
    s->SetRivalImage(fotoRival);
    // One request at a time: the reply opens the match; reopening the window allows another try.
    empezar->Button().interactable = false;
    s->GetMatchChallenge(idRival, premio);
}
