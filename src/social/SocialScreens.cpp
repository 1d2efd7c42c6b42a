/*
 * Connects the social side to the game by registering a builder for the social screen and adding
 * two window controllers under an island's overlay.
 */
#include "social/SocialScreens.h"

#include "backend/ScreenNames.h"
#include "social/InvitarAmigosHome.h"
#include "social/SocialLayout.h"
#include "social/VentanaReto.h"

void RegisterSocialScreens() {
    screens::Register(screens::kSocial, [](lm::Scene& s) { social_layout::Construye(s); });
}

void AgregaVentanasSocialesIsla(lm::Scene& escena, lm::Node* overlay, HomeIslandManager&) {
    escena.AddController<InvitarAmigosHome>(overlay);
    escena.AddController<VentanaReto>(overlay);
}
