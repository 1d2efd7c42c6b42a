/*
 * Builds and runs a panel where the player picks boosters from stock, one row per booster code.
 * Construye makes the hidden node tree, Open finds it by name and wires the buttons, and Start and
 * Mostrar fill the rows. Sumar and Restar move a count per code together with the shared total,
 * cuentaGeneral. In a match, Cerrar turns those counts into codes in booster boxes 1 to 4 and then
 * runs the action the match screen registered. Without the panel node, Open leaves panel null and
 * the entry points return early.
 */
#include "match/SeleccionBoosters.h"

#include <string>

#include "backend/PreferenceKeys.h"
#include "backend/Services.h"
#include "match/ColoresPartida.h"
#include "match/MatchLayout.h"
#include "match/TextosPartida.h"
#include "platform/Ui.h"
#include "services/VariablesRemotas.h"
#include "services/ZebAnalytics.h"

namespace ui = lm::ui;

namespace {
// Text keys indexed by booster code, used for both the row names and the tips. Codes start at 1,
// so entry 0 only keeps the index equal to the code.
constexpr const char* kNombres[10] = {
    "",         "BolaDeOroBoost", "MarcaLibreBoost", "DoblePuntosBoost", "TiempoBoost", "TiempoBoostEpico",
    "dobleExp", "bolaDeOrox2",    "triplePuntos",    "recargaAutomatica"};
// Gives the preference that remembers whether a code's tip was shown, or null for a code outside 1
// to 9, which Mostrar skips.
const pref::IntPref* ClaveTip(int codigo) {
    switch (codigo) {
        case 1:
            return &pref::PrimeraVezBolaDeOro;
        case 2:
            return &pref::PrimeraVezMarcaLibre;
        case 3:
            return &pref::PrimeraVezPuntos;
        case 4:
            return &pref::PrimeraVezTiempo;
        case 5:
            return &pref::tiempoEpicoTutorial;
        case 6:
            return &pref::dobleExperienciaTutorial;
        case 7:
            return &pref::bolaDeOroDobleTutorial;
        case 8:
            return &pref::triplePuntosTutorial;
        case 9:
            return &pref::recargaAutomaticaTutorial;
    }
    return nullptr;
}
}  // namespace

// The node names and nesting used here are the paths that Open, Fila and RefrescaFila look up, so
// a rename has to be made in both places.
lm::Node* SeleccionBoosters::Construye(lm::Node* root) {
    lm::Node* velo = match_layout::Velo(root, "SeleccionBoosters");
    velo->SetActive(false);
    lm::Node* p = match_layout::Panel(velo, "panel", {}, {1000, 1700}, Traduce("boosters"));
    ui::Label(p, "subtitulo", {0, -700}, {900, 60}, Traduce("elegirBoosters"), 38, colores::kBlanco);
    for (int c = 1; c <= kTipos; ++c) {
        // Rows are 130 apart and 116 high, leaving a gap of 14: code 1 sits at -580 and code 9 at
        // 460.
        float y = -580.f + (c - 1) * 130;
        lm::Node* fila = match_layout::SinToques(
            ui::Box(p, "fila" + std::to_string(c), {0, y}, {920, 116}, colores::kPanel, 24));
        ui::Label(fila, "nombre", {-250, 0}, {400, 100}, Traduce(kNombres[c]), 36, colores::kBlanco,
                  lm::HAlign::Left)
            ->Text()
            .autoFit = true;
        ui::Label(fila, "stock", {40, 0}, {140, 80}, "x0", 36, colores::kOro);
        ui::Button(fila, "restar", {190, 0}, {86, 86}, colores::kColumna[1], "-", {}, 43);
        ui::Label(fila, "cuenta", {285, 0}, {80, 80}, "0", 44, colores::kBlanco);
        ui::Button(fila, "sumar", {380, 0}, {86, 86}, colores::kColumna[3], "+", {}, 43);
        // The shade covers the whole row and starts hidden; RefrescaFila shows it when the stock
        // is zero.
        match_layout::SinToques(ui::Box(fila, "sombra", {}, {920, 116}, colores::kNegro.WithAlpha(0.5f), 24))
            ->SetActive(false);
    }
    lm::Node* m = ui::Label(p, "mensaje", {0, 600}, {900, 60}, Traduce("limiteBoosters"), 36, colores::kRojo);
    m->SetActive(false);
    lm::Node* tip = match_layout::SinToques(ui::Box(p, "tip", {0, 540}, {900, 70}, colores::kLila, 30));
    ui::Label(tip, "texto", {}, {880, 64}, "", 32, colores::kBlanco)->Text().autoFit = true;
    tip->SetActive(false);
    lm::Node* inv = match_layout::SinToques(
        ui::Box(p, "inventarioBoosterTutorial", {0, 540}, {900, 70}, colores::kLila, 30));
    ui::Label(inv, "texto", {}, {880, 64}, Traduce("elegirBoostersDesc"), 32, colores::kBlanco)
        ->Text()
        .autoFit = true;
    inv->SetActive(false);
    ui::Button(p, "cerrar", {0, 730}, {420, 120}, colores::kOro, Traduce("jugar"), {}, 44);
    return velo;
}

void SeleccionBoosters::Open() {
    panel = Find("SeleccionBoosters");
    if (!panel) return;
    subtitulo = panel->Find("panel/subtitulo");
    mensaje = panel->Find("panel/mensaje");
    inventarioBoosterTutorial = panel->Find("panel/inventarioBoosterTutorial");
    for (int c = 1; c <= kTipos; ++c) {
        lm::Node* fila = Fila(c);
        // The code is captured by value because the loop variable no longer exists when the button
        // is pressed.
        fila->Child("sumar")->Button().onClick = [this, c] { Sumar(c); };
        fila->Child("restar")->Button().onClick = [this, c] { Restar(c); };
    }
    panel->Find("panel/cerrar")->Button().onClick = [this] { Cerrar(); };
}

lm::Node* SeleccionBoosters::Fila(int codigo) const {
    return panel->Find("panel/fila" + std::to_string(codigo));
}

bool SeleccionBoosters::EnPartida() const {
    return GetScene() && GetScene()->Name().find("Game") != std::string::npos;
}

bool SeleccionBoosters::EnIsla() const {
    return GetScene() && GetScene()->Name().find("Isla") != std::string::npos;
}

int& SeleccionBoosters::Cuenta(int codigo) {
    // The table follows the booster codes, not the order in which the header declares the
    // counters. The code is clamped, so 0 reaches the first counter and 12 the last, and the
    // returned reference lets callers change the counter itself.
    int* cuentas[kTipos] = {&cuentaBolaDeOro,      &cuentaMarcaLibre,   &cuentaDoblePuntos,
                            &cuentaTiempo,         &cuentaTiempoEpico,  &cuentaDobleExp,
                            &cuentaBolaDeOroDoble, &cuentaTriplePuntos, &cuentaRecargaAutomatica};
    return *cuentas[std::clamp(codigo, 1, kTipos) - 1];
}

int SeleccionBoosters::Stock(int codigo) const {
    Services* s = Services::instance;
    if (!s) return 0;
    const int* usos = s->UsosDeBooster(codigo);
    // A null pointer for the code counts as no stock, as does a missing Services instance.
    return usos ? *usos : 0;
}

bool SeleccionBoosters::DebeMostrarseAlAbrir() const {
    if (!panel || !EnPartida()) return false;
    // The choice is offered from casino 3 on, once Tutorial1 exists and while the remote setting
    // does not make boosters mandatory. Even then, at least one code needs stock.
    if (pref::casinoElegido.Get() < 3 || VariablesRemotas::BoostersObligatorios() ||
        !pref::Tutorial1.Exists())
        return false;
    for (int c = 1; c <= kTipos; ++c)
        if (Stock(c) > 0) return true;
    return false;
}

void SeleccionBoosters::Start() {
    if (!panel) return;
    for (int c = 1; c <= kTipos; ++c)
        RefrescaFila(c);
    // On an island the same panel only lists the stock, so the plus and minus buttons and the
    // instruction to choose are hidden.
    if (EnIsla()) {
        if (subtitulo) subtitulo->SetActive(false);
        for (int c = 1; c <= kTipos; ++c) {
            Fila(c)->Child("sumar")->SetActive(false);
            Fila(c)->Child("restar")->SetActive(false);
        }
    }
}

void SeleccionBoosters::RefrescaFila(int codigo) {
    lm::Node* fila = Fila(codigo);
    int stock = Stock(codigo);
    fila->Child("stock")->SetText("x" + std::to_string(stock));
    fila->Child("cuenta")->SetText(std::to_string(Cuenta(codigo)));
    fila->Child("sombra")->SetActive(stock <= 0);
    fila->Child("sumar")->Button().interactable = stock > 0;
    // This replaces the "x0" written above with the text for no uses.
    if (stock <= 0) fila->Child("stock")->SetText(Traduce("sinUsos"));
}

void SeleccionBoosters::Mostrar() {
    if (!panel) return;
    panel->SetActive(true);
    if (mensaje) mensaje->SetActive(false);
    // The inventory tip appears once: its preference is set as soon as it is shown, so the next
    // opening skips it.
    if (pref::islaTutorialInventario.Exists() && !pref::inventarioBooster.Exists()) {
        if (inventarioBoosterTutorial) inventarioBoosterTutorial->SetActive(true);
        pref::inventarioBooster.Set(1);
    }
    static constexpr int kOrdenTips[kTipos] = {2, 1, 4, 3, 5, 6, 7, 8, 9};
    for (int c : kOrdenTips) {
        const pref::IntPref* clave = ClaveTip(c);
        // A tip needs stock of that booster and a preference still at zero, so a booster the
        // player does not own yet keeps its tip for later.
        if (Stock(c) <= 0 || !clave || clave->Get() > 0) continue;
        clave->Set(1);
        if (lm::Node* tip = panel->Find("panel/tip")) {
            tip->SetActive(true);
            tip->Child("texto")->SetText(Traduce(kNombres[c]));
        }
    }
    for (int c = 1; c <= kTipos; ++c)
        RefrescaFila(c);
}

bool SeleccionBoosters::Visible() const {
    return panel && panel->ActiveSelf();
}

void SeleccionBoosters::Sumar(int codigo) {
    // The total reaches 4 with the fourth booster, so a fifth press shows the limit message and
    // changes nothing. Reaching the stock of a single code stops the count without a message.
    if (cuentaGeneral > 3) {
        if (mensaje) mensaje->SetActive(true);
        return;
    }
    int& cuenta = Cuenta(codigo);
    if (cuenta < Stock(codigo)) {
        ++cuenta;
        ++cuentaGeneral;
        Fila(codigo)->Child("cuenta")->SetText(std::to_string(cuenta));
    }
}

void SeleccionBoosters::Restar(int codigo) {
    int& cuenta = Cuenta(codigo);
    if (cuentaGeneral > 0 && cuenta > 0) {
        --cuenta;
        --cuentaGeneral;
        Fila(codigo)->Child("cuenta")->SetText(std::to_string(cuenta));
        // Taking one away makes room under the limit again, so the message no longer applies.
        if (mensaje) mensaje->SetActive(false);
    }
}

void SeleccionBoosters::Cerrar() {
    if (!panel) return;
    if (EnPartida()) {
        // The boxes are cleared first, so those left without a choice hold 0 and not a code from
        // an earlier match.
        for (int n = 1; n <= 4; ++n)
            pref::Booster.Set(n, 0);
        auto* za = ZebAnalytics::instance;
        for (int n = 1; n <= 4; ++n) {
            // Each box takes the lowest code that still has a count, and the break limits it to
            // one booster. Two of code 2 and one of code 5 give boxes 2, 2, 5 and 0.
            for (int c = 1; c <= kTipos; ++c) {
                int& cuenta = Cuenta(c);
                if (cuenta <= 0) continue;
                pref::Booster.Set(n, c);
                --cuenta;
                if (za) za->BoosterMetrica(c, 0);
                break;
            }
        }
    }
    panel->SetActive(false);
    // The action runs after the panel is hidden, so Visible already returns false inside it.
    if (EnPartida() && alCerrarEnPartida) alCerrarEnPartida();
}
