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
    panel->Child("titulo")->text->autoFit = true;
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
    if (!icono || !aspecto) return;
    icono->SetText(lm::IconText(aspecto->icono));
    icono->text->color = aspecto->color;
}

}  // namespace social

#include "backend/Services.h"
#include "services/ZebAnalytics.h"
#include "social/ReglasSociales.h"

namespace social {

bool EnviaCodigoAmigo(const std::string& escrito) {
    const std::string codigo = CodigoLimpio(escrito);
    if (codigo.empty() || !Services::instance) return false;
    Services::instance->PostFriendCode(codigo);
    if (ZebAnalytics::instance) ZebAnalytics::instance->AmigoInvitado();
    return true;
}

const char* ClaveDeCodigo(int resultado) {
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
