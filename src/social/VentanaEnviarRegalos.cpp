/*
 * Builds a window with two present buttons, fills them from the remote configuration and posts the
 * chosen present. Init stores the recipient and both present ids before it shows the window. A
 * click later passes one stored id to Mandar, which posts it and hides the window, so a click acts
 * on what the last Init read.
 */
#include "social/VentanaEnviarRegalos.h"

#include "backend/ReplyJson.h"
#include "backend/Services.h"
#include "platform/Palette.h"
#include "platform/Ui.h"
#include "social/PiezasSociales.h"

namespace {

namespace ui = lm::ui;
namespace pal = lm::palette;

const char* PalabraDeTipo(int tipo) {
    switch (tipo) {
        case 1:
            return "monedasReto";
        case 2:
            return "gemaEnviar";
        case 3:
            return "boosterEnviar";
        default:
            return nullptr;
    }
}

lm::Node* Opcion(lm::Node* panel, const std::string& nombre, float x, std::function<void()> accion) {
    lm::Node* b =
        ui::Button(panel, nombre, {x, 60}, {340, 340}, pal::kButtonSecondary, "", std::move(accion), 40);
    ui::IconLabel(b, "imageBoton", {0, -50}, 150, lm::Icon::Gift, pal::kTextLight);
    lm::Node* texto = ui::Label(b, "textoBoton", {0, 110}, {310, 64}, "", 40, pal::kTextLight);
    texto->text->autoFit = true;
    return b;
}

}  // namespace

VentanaEnviarRegalos::VentanaEnviarRegalos(lm::Node* raiz) {
    ventana = social::Ventana(raiz, "VentanaEnviarRegalos", {860, 760}, "enviarRegalo");
    lm::Node* panel = ventana->Child("panel");
    // The callbacks capture this, so the buttons must not fire once the controller is gone.
    boton1 = Opcion(panel, "boton1", -190, [this] { MandarBoton1(); });
    boton2 = Opcion(panel, "boton2", 190, [this] { MandarBoton2(); });
}

// Kind 1 with amount 50 reads "50 " plus the translation of "monedasReto". A kind outside 1 to 3
// leaves the button untouched.
void VentanaEnviarRegalos::PintaOpcion(lm::Node* boton, int tipo, int cantidad) {
    const char* palabra = PalabraDeTipo(tipo);
    if (!palabra) return;
    social::PintaIcono(boton->Child("imageBoton"), tipo);
    boton->Child("textoBoton")->SetText(std::to_string(cantidad) + " " + social::T(palabra));
}

void VentanaEnviarRegalos::Init(const std::string& destino) {
    IDdestino = destino;
    const lm::Json* presents = Services::instance ? &Services::instance->Remote().presents : nullptr;
    // Without Services both presents become the null value, so the reads below need no branches of
    // their own.
    const lm::Json& p1 = presents ? reply::At(*presents, 0) : reply::Null();
    const lm::Json& p2 = presents ? reply::At(*presents, 1) : reply::Null();
    idRegalo1 = reply::Text(reply::Field(p1, "id"));
    idRegalo2 = reply::Text(reply::Field(p2, "id"));
    rewardType1 = reply::IntOr(reply::Field(p1, "reward_type"), 0);
    rewardType2 = reply::IntOr(reply::Field(p2, "reward_type"), 0);
    amount1 = reply::IntOr(reply::Field(p1, "reward_amount"), 0);
    amount2 = reply::IntOr(reply::Field(p2, "reward_amount"), 0);
    PintaOpcion(boton1, rewardType1, amount1);
    PintaOpcion(boton2, rewardType2, amount2);
    // A button without a present id is hidden, because Mandar would ignore its click.
    boton1->SetActive(!idRegalo1.empty());
    boton2->SetActive(!idRegalo2.empty());
    ventana->SetActive(true);
    ventana->SetAsLastSibling();
}

void VentanaEnviarRegalos::Mandar(const std::string& idRegalo) {
    // Returns before the sound and the hiding, so a click that cannot be posted leaves the window
    // as it is.
    if (idRegalo.empty() || IDdestino.empty()) return;
    social::Boton();
    if (Services::instance) Services::instance->PostMandarRegalo(IDdestino, idRegalo);
    ventana->SetActive(false);
}
