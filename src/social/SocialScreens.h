#pragma once
// The social screen's registration, and the windows the social side adds to the island home overlay
// (the invite window and the challenge pop-up).
#include "platform/Node.h"
#include "platform/Scene.h"

class HomeIslandManager;

void RegisterSocialScreens();
// An island screen's extension: adds the invite window "ventanaInvitarAmigos" (opened by the menu's
// invite entry and once a day on arrival) and the challenge pop-up "VentanaReto" under the overlay.
void AgregaVentanasSocialesIsla(lm::Scene& escena, lm::Node* overlay, HomeIslandManager& home);
