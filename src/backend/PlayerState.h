#pragma once
// The signed-in player's state for the run, in typed parts. `Services` owns it, applies each server reply
// to it in one place and changes it otherwise only through named operations; screens read it through
// `Services`' const accessors.
#include "backend/BoosterStock.h"
#include "backend/CasinoMap.h"
#include "backend/MatchSetup.h"
#include "backend/PlayerProfile.h"
#include "backend/RankingState.h"
#include "backend/RemoteConfig.h"
#include "backend/RunFlags.h"
#include "backend/SocialState.h"
#include "backend/Wallet.h"

namespace player {

struct PlayerState {
    Wallet wallet;
    BoosterStock boosters;
    CasinoMap casinos;
    PlayerProfile profile;
    RemoteConfig remote;
    MatchSetup match;
    RankingState ranking;
    SocialState social;
    RunFlags flags;
};

}  // namespace player
