/*
 * Opens a registered screen, or puts a short notice on the active scene when the screen is not
 * registered. The notice is found again by its fixed node name, which is how a new one replaces
 * the old, and it removes itself after a delay and a fade.
 */
#include "progression/PantallaPendiente.h"

#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "services/I18NDictionary.h"

namespace pal = lm::palette;

bool PantallaPendiente::Abrir(screens::ScreenName escena) {
    if (screens::Exists(escena)) return screens::Load(escena);
    lm::Log::Info("Screen \"", escena.c_str(), "\" is not in this build; the player is told it is coming");
    Aviso(I18NDictionary::GetText("pantallaNoDisponible"));
    return false;
}

lm::Node* PantallaPendiente::Aviso(const std::string& texto) {
    lm::Scene* activa = lm::SceneManager::Get().Active();
    if (!activa) return nullptr;
    lm::Node* raiz = activa->Root();
    // Repeated taps would otherwise pile notices on the same spot.
    if (lm::Node* anterior = raiz->Child(kNodo)) anterior->Destroy();
    lm::Node* aviso = lm::ui::Box(raiz, kNodo, {0, 520}, {900, 170}, lm::Color::Hex(0x1A0F36, 0.94f), 40);
    aviso->image->outlineWidth = 5;
    aviso->image->outlineColor = pal::kGold;
    aviso->image->shadowSize = 20;
    aviso->image->raycastTarget = false;  // the notice never blocks the buttons under it
    lm::ui::IconLabel(aviso, "icono", {-370, 0}, 70, lm::Icon::Timer, pal::kGold);
    lm::Node* t = lm::ui::Label(aviso, "Text", {50, 0}, {740, 140}, texto, 40, pal::kTextLight,
                                lm::HAlign::Centre, lm::FontFace::Text);
    t->text->raycastTarget = false;
    aviso->SetAsLastSibling();
    // The notice stays 2.5 s, fades for 0.3 s and is destroyed at about 2.8 s, so a caller must
    // not keep the returned pointer beyond that.
    lm::Tweens::Fade(aviso, 0, 0.3f).SetDelay(kSegundos).OnComplete([aviso] { aviso->Destroy(); });
    return aviso;
}
