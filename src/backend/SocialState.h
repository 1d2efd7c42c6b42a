#pragma once
// Friends, challenges made and received, rematches, the invitation prizes and the friends badge.
#include <vector>

#include "platform/Json.h"

namespace player {

struct SocialState {
    lm::Json listaDeAmigos = lm::Json::array();
    std::vector<lm::Json> listaRetosHome;  // received challenges the home screens offer
    lm::Json retosHechos = lm::Json::array(), retosRecibidos = lm::Json::array();
    lm::Json retosHechosRevancha = lm::Json::array(), retosRecibidosRevancha = lm::Json::array();
    lm::Json retosPuntos = lm::Json::array();
    lm::Json premiosInvitar = lm::Json::object();
    bool BadgeAmigosActivado = false;
    bool facebookYainiciado = false;  // the social network's sign-in has run this session
};

}  // namespace player
