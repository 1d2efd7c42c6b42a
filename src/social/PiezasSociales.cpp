/*
 * Gives the social windows their common parts: translated texts, the button sound, a closable
 * window, reward and picture painting, sending a friend code and sharing an invitation. The
 * helpers keep no state of their own and reach the sound, backend and analytics through global
 * instances, each checked for null, so a missing service skips its step. Screens pass in their
 * nodes or callbacks and keep the flow; BotonesCompartir, for one, only reports which kind of
 * share was pressed.
 */
#include "social/PiezasSociales.h"

#include "platform/Palette.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"
#include "services/I18NDictionary.h"
#include "services/SoundManager.h"

namespace social {

namespace pal = lm::palette;

std::string T(const char* clave) {
    return I18NDictionary::GetText(clave);
}

void Boton() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
}

lm::Node* Ventana(lm::Node* raiz, const std::string& nombre, lm::Vec2 tam, const char* clave) {
    lm::Node* capa = progression_layout::Ventana(raiz, nombre, tam, T(clave));
    lm::Node* panel = capa->Child("panel");
    // The title is a translated text of unknown length, so it shrinks to fit. Both "panel" and
    // "titulo" are used unchecked and must exist in the window the layout helper builds.
    panel->Child("titulo")->text->autoFit = true;
    // Closing only deactivates the layer, so the window keeps its contents and can be shown again.
    progression_layout::BotonCerrar(panel, tam)->Button().onClick = [capa] {
        Boton();
        capa->SetActive(false);
    };
    return capa;
}

std::optional<AspectoRecompensa> AspectoDe(int tipo) {
    switch (tipo) {
        case 1:
            return AspectoRecompensa{lm::Icon::Coin, pal::kGold};
        case 2:
            return AspectoRecompensa{lm::Icon::Gem, pal::kGem};
        case 3:
            return AspectoRecompensa{lm::Icon::Booster, pal::kButtonSecondary};
        default:
            return std::nullopt;
    }
}

void PintaIcono(lm::Node* icono, int tipo) {
    auto aspecto = AspectoDe(tipo);
    // An unknown kind returns before painting, so a reused icon keeps the look of the reward it
    // showed last.
    if (!icono || !aspecto) return;
    icono->SetText(lm::IconText(aspecto->icono));
    icono->text->color = aspecto->color;
}

void PintaFoto(lm::Node* circulo, const std::string& archivo) {
    if (!circulo) return;
    // Assigned even when empty, so a circle reused for someone without a picture loses the
    // previous one and gets its icon back.
    circulo->Image().picture = archivo;
    circulo->Image().preserveAspect = true;
    if (lm::Node* icono = circulo->Child("icono")) icono->SetActive(archivo.empty());
}

}  // namespace social

#include "backend/Services.h"
#include "platform/ShareSheet.h"
#include "platform/SocialNetworkLocal.h"
#include "services/ZebAnalytics.h"
#include "social/ReglasSociales.h"

namespace social {

bool EnviaCodigoAmigo(const std::string& escrito) {
    const std::string codigo = CodigoLimpio(escrito);
    // False also covers a missing backend, so callers can take true to mean the code was posted.
    // It says nothing of whether the code was accepted.
    if (codigo.empty() || !Services::instance) return false;
    Services::instance->PostFriendCode(codigo);
    if (ZebAnalytics::instance) ZebAnalytics::instance->AmigoInvitado();
    return true;
}

const char* ClaveDeCodigo(int resultado) {
    // The rule takes the outcome as text, hence the conversion. The switch has no default, so a
    // compiler that warns about unhandled enumerators can point at a newly added outcome.
    switch (ResultadoDeCodigo(std::to_string(resultado))) {
        case ResultadoCodigo::CodigoIncorrecto:
            return "codigoIncorrecto";
        case ResultadoCodigo::YaAmigos:
            return "yaSonAmigos";
        case ResultadoCodigo::Agregado:
            break;
    }
    return "codigoCorrecto";
}

std::string MiCodigo() {
    return Services::instance ? Services::instance->Profile().friend_code : std::string();
}

}  // namespace social

namespace social {

void Comparte(Compartidor como, const std::string& texto) {
    Boton();
    lm::ShareSheet& hoja = lm::ShareSheet::Get();
    // The sheet is one shared object, so whatever an earlier share left in it, such as an attached
    // picture, has to go before this one is filled.
    hoja.Clear();
    hoja.SetSubject("Bingo Lumora");
    hoja.SetText(texto);
    // The invitation's picture: the game's badge drawn for it. The social network takes no attachment.
    if (como != Compartidor::RedSocial)
        hoja.AddFile("Image.png", lm::SocialNetworkLocal::AvatarPng("Bingo Lumora", 512));
    hoja.Share();
    ZebAnalytics* analytics = ZebAnalytics::instance;
    // Analytics comes last because this return must not prevent the share. The event counts the
    // press and does not look at how the share ended.
    if (!analytics) return;
    switch (como) {
        case Compartidor::General:
            analytics->BotonInvitar();
            break;
        case Compartidor::RedSocial:
            analytics->BotonFacebookInvitar();
            break;
        case Compartidor::Mensajeria:
            analytics->BotonWhatsappInvitar();
            break;
    }
}

void BotonesCompartir(lm::Node* panel, float y, std::function<void(Compartidor)> comparte) {
    // This local type hides the Boton sound function inside this method. The buttons play no sound
    // here; Comparte plays it, so a callback that ends there should not add its own.
    struct Boton {
        const char* nombre;
        lm::Icon icono;
        lm::Color color;
        float x;
        Compartidor como;
    };
    static constexpr Boton kBotones[] = {
        {"Compartir", lm::Icon::Share, pal::kButtonSecondary, -280, Compartidor::General},
        {"CompartirFacebook", lm::Icon::Facebook, lm::Color::Hex(0x1877F2), 0, Compartidor::RedSocial},
        {"CompartirWhatsapp", lm::Icon::Comment, lm::Color::Hex(0x25D366), 280, Compartidor::Mensajeria},
    };
    lm::ui::Label(panel, "compartirLabel", {0, y - 100}, {800, 50}, T("compartir"), 38, pal::kTextMuted);
    // At 200 wide and 280 apart, the buttons leave gaps of 80 and span -380 to 380, so the panel
    // must be wider than 760. Each one holds its own copy of the callback, which therefore
    // outlives this call.
    for (const Boton& b : kBotones) {
        lm::Node* boton = lm::ui::Button(
            panel, b.nombre, {b.x, y}, {200, 110}, b.color, "", [comparte, como = b.como] { comparte(como); },
            36);
        lm::ui::AddIcon(boton, b.icono);
    }
}

}  // namespace social
