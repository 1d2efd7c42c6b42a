/*
 * Builds a match scene in a fixed sequence: node trees first, then their stacking, then the
 * controllers, and last the caller's extension. Sibling order decides what covers what, so the
 * order of the Construye and SetAsLastSibling calls is the layer order. Both registered screens
 * run this same builder, with one card or with three.
 */
#include "match/MatchScreens.h"

#include "backend/ScreenNames.h"
#include "match/BolaDeOroManager.h"
#include "match/GameManager.h"
#include "match/MatchLayout.h"
#include "match/PauseManager.h"
#include "match/PopUpBoosterRegalo.h"
#include "match/SeleccionBoosters.h"
#include "match/UsosBoosterComunes.h"

GameManager* BuildMatchScreen(lm::Scene& escena, int cartonesEnPantalla,
                              const ExtensionPantallaPartida& extension) {
    lm::Node* root = escena.Root();
    match_layout::ConstruyePantalla(root, cartonesEnPantalla);
    // Panels above the match, in drawing order.
    BolaDeOroManager::Construye(root);
    PopUpBoosterRegalo::Construye(root);
    UsosBoosterComunes::Construye(root);
    SeleccionBoosters::Construye(root);
    // Tips and pages come above the booster windows, the pause menu and the end panel above all.
    for (const char* arriba : {"boosterTutorial", "TutorialGroup", "panelTerminarJuego", "finalScreen"})
        if (lm::Node* n = root->Child(arriba)) n->SetAsLastSibling();
    // Created after the raise above, so it lands over the tips; the two end nodes must then be
    // raised again, finalScreen last and topmost.
    PauseManager::Construye(root);
    if (lm::Node* terminar = root->Child("panelTerminarJuego")) terminar->SetAsLastSibling();
    if (lm::Node* final_ = root->Child("finalScreen")) final_->SetAsLastSibling();
    GameManager* partida = escena.AddController<GameManager>(cartonesEnPantalla);
    escena.AddController<BolaDeOroManager>();
    escena.AddController<UsosBoosterComunes>();
    escena.AddController<SeleccionBoosters>();
    escena.AddController<PauseManager>();
    // Calling an empty std::function throws, and the default argument is empty.
    if (extension) extension(escena, *partida);
    return partida;
}

void RegisterMatchScreens(ExtensionPantallaPartida extension) {
    // Captured by value, because the builder outlives this call's parameter.
    screens::Register(screens::kGame1Carton,
                      [extension](lm::Scene& s) { BuildMatchScreen(s, 1, extension); });
    screens::Register(screens::kGameMulticarton,
                      [extension](lm::Scene& s) { BuildMatchScreen(s, 3, extension); });
}
