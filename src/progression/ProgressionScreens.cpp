/*
 * Registers a builder for each progression screen; a builder runs when its scene is made, not at
 * registration. The island screens share one builder, which stacks the map, the overlay and the
 * controllers and then lets an optional extension add its own panels. The remaining screens pass
 * the scene straight to their layout, with one of them choosing between two results designs.
 */
#include "progression/ProgressionScreens.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "backend/ScreenNames.h"
#include "platform/Scene.h"
#include "progression/HomeClasicoLayout.h"
#include "progression/HomeIslandLayout.h"
#include "progression/HomeIslandManager.h"
#include "progression/HomeLayoutScreen.h"
#include "progression/IslaLayout.h"
#include "progression/IslaManager.h"
#include "progression/IslaManager3D.h"
#include "progression/IslandButtonManager.h"
#include "progression/ModalidadLayout.h"
#include "progression/ResultadosLayout.h"
#include "progression/VallasLayout.h"

namespace {

void ConstruyeIsla(lm::Scene& escena, bool animada, const ExtensionIsla& extension) {
    // One builder serves every island, so the number is taken from the name of the scene being
    // built.
    const int isla = IslaManager::IslaDeEscena(escena.Name());
    isla_layout::Construye(escena.Root(), isla, animada);
    if (animada)
        escena.AddController<IslaManager3D>();
    else
        escena.AddController<IslaManager>();
    vallas_layout::Construye(escena, escena.Root());
    lm::Node* overlay = home_island_layout::Construye(escena, escena.Root());
    auto* botones = escena.AddController<IslandButtonManager>();
    // These lookups need the overlay already built, and their paths must match the node names its
    // layout uses.
    botones->islandButtons = overlay->Find("barraInferior/islandButtons");
    botones->homeButtons = overlay->Find("barraInferior/homeButtons");
    // The map's popups stay above the overlay: an unlock or a missing-coins notice has the player's full
    // attention.
    std::vector<lm::Node*> encima;
    // The nodes are collected first and moved afterwards, because moving a node reorders the very
    // list being walked. They are moved in their original order, so their stacking among
    // themselves is kept. rfind with position 0 is a "starts with" test.
    for (auto& hijo : escena.Root()->Children())
        if (hijo->name.rfind("PopUp", 0) == 0 || hijo->name == "PanelTransicion")
            encima.push_back(hijo.get());
    for (lm::Node* n : encima)
        n->SetAsLastSibling();
    auto* home = escena.AddController<HomeIslandManager>();
    // The extension runs last, when the overlay and the home controller it receives both exist; an
    // empty one is skipped.
    if (extension) extension(escena, overlay, *home);
}

}  // namespace

bool ResultadosClasicosPorEntorno() {
    const char* v = std::getenv("LUMORA_CLASSIC_RESULTS");
    // The null test comes first, since a string cannot be built from an unset variable. The match
    // is exact: "1" turns the classic results on, while "true" or "01" does not.
    return v && std::string(v) == "1";
}

void RegisterProgressionScreens(ExtensionIsla extension, bool resultadosClasicos) {
    // The builders outlive this call, so they share ownership of one extension object instead of
    // each holding a copy or a reference to the parameter.
    auto ext = std::make_shared<ExtensionIsla>(std::move(extension));
    for (screens::ScreenName nombre : {screens::kIsla1_3D, screens::kIsla1_3D_Layout, screens::kIsla2_3D,
                                       screens::kIsla2_Layout, screens::kIsla3_3D, screens::kIsla3_Layout})
        screens::Register(nombre, [ext](lm::Scene& s) { ConstruyeIsla(s, true, *ext); });
    for (screens::ScreenName nombre : {screens::kIsla1, screens::kIsla2, screens::kIsla3})
        screens::Register(nombre, [ext](lm::Scene& s) { ConstruyeIsla(s, false, *ext); });
    screens::Register(screens::kModalidad, [](lm::Scene& s) { modalidad_layout::Construye(s); });
    // The choice is copied into the builder, so it is fixed at registration. It affects this
    // screen alone; kResultados below uses the classic layout whatever the flag says.
    screens::Register(screens::kResultadosNew, [resultadosClasicos](lm::Scene& s) {
        if (resultadosClasicos)
            resultados_layout::ConstruyeClasico(s);
        else
            resultados_layout::ConstruyeNuevo(s);
    });
    screens::Register(screens::kHomeLayout, [](lm::Scene& s) { home_layout_screen::Construye(s); });
    screens::Register(screens::kResultados, [](lm::Scene& s) { resultados_layout::ConstruyeClasico(s); });
    screens::Register(screens::kHome, [](lm::Scene& s) { home_clasico_layout::Construye(s); });
}
