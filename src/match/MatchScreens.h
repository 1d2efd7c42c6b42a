#pragma once
// Registers the match screens "Game1Carton" and "GameMulticarton".
#include <functional>

#include "platform/Scene.h"

class GameManager;

// Adds to a match screen what lives beside the match controller (rival, emoji faces, summary panel):
// called after the screen's own nodes and controllers exist, before any of them opens. It builds its
// nodes under the screen root (the summary panel into "finalScreen") and fills `partida.hooks`.
using ExtensionPantallaPartida = std::function<void(lm::Scene& escena, GameManager& partida)>;

void RegisterMatchScreens(ExtensionPantallaPartida extension = {});

// Builds one match screen into `escena` (what the registered builders run); tests and tools use it too.
GameManager* BuildMatchScreen(lm::Scene& escena, int cartonesEnPantalla,
                              const ExtensionPantallaPartida& extension = {});
