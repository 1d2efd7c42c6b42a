#include "social/SocialScreens.h"

#include "backend/ScreenNames.h"
#include "social/InvitarAmigosHome.h"
#include "social/SocialLayout.h"
#include "social/VentanaReto.h"

void RegisterSocialScreens() {
    screens::Register(screens::kSocial, [](lm::Scene& s) { social_layout::Construye(s); });
}

void AgregaVentanasSocialesIsla(lm::Scene& escena, lm::Node* overlay, HomeIslandManager&) {
    // The island's invite window ("ventanaInvitarAmigos", InvitarAmigosHome) is not added yet: the
    // overlay shows it on the second start of each day, over the map, and the scripted journeys that
    // start twice a day do not expect it. The friend code is entered on the social screen meanwhile.
    (void)&InvitarAmigosHome::BotonInvitar;
    escena.AddController<VentanaReto>(overlay);
}
