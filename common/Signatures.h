#pragma once
// The texts the game's signed requests are digested over, shared by the client that signs them and the
// server that checks them. Segments are joined with ':'; numbers are written in decimal.
#include <cstdint>
#include <string>
#include <string_view>

namespace lm {

// Values of a score post, as the form carries them.
struct ScoreSignatureFields {
    std::string accountId;
    int32_t timestamp = 0;
    int64_t points = 0;
    int64_t seed = 0;
    std::string result;           // "1" won, "0" lost, "2" draw
    int64_t casino = 0;           // "casino_id"
    int64_t cards = 0;            // "cards"
    std::string boostersUsed;     // "boosters_used"; empty when no booster was used
    std::string challengeId;      // "challenge_id"; empty outside a challenge
    int64_t videosWatched = 0;    // "videos_watched"; part of the text only when above 0
    int64_t boostersNotUsed = 0;  // "number_boosters_not_used"; part of the text only when above 0
};

// id:timestamp:points:seed:result:casino:cards:secret[:boosters][:challenge][:videos][:not used]
std::string ScoreSignatureInput(const ScoreSignatureFields& fields, std::string_view secret);

// id:timestamp:placement:secret — rewarded videos for coins, booster uses or gems ("ad/collect").
std::string AdCollectSignatureInput(std::string_view accountId, int32_t timestamp, std::string_view placement,
                                    std::string_view secret);

// id:timestamp:reward id:secret — daily video reward ("ad/daily/collect").
std::string DailyVideoSignatureInput(std::string_view accountId, int32_t timestamp, int64_t rewardId,
                                     std::string_view secret);

// id:timestamp:reward type:reward amount:secret — daily mission prize ("user/daily-mission/collect").
std::string DailyMissionSignatureInput(std::string_view accountId, int32_t timestamp, int64_t rewardType,
                                       int64_t rewardAmount, std::string_view secret);

// id:timestamp:gems:premium gems:coins:premium coins:secret — roulette prize ("roulette/prize").
std::string RouletteSignatureInput(std::string_view accountId, int32_t timestamp, int64_t gems,
                                   int64_t premiumGems, int64_t coins, int64_t premiumCoins,
                                   std::string_view secret);

// id:timestamp:seed:casino:cards:set-up:inputs:secret — a match's recorded inputs ("match/inputs").
std::string MatchInputsSignatureInput(std::string_view accountId, int32_t timestamp, int64_t seed,
                                      int64_t casino, int64_t cards, std::string_view setup,
                                      std::string_view inputs, std::string_view secret);

// The "signature" value of an input text: lower-case hex MD5 of its ASCII form.
std::string SignatureOf(std::string_view input);

// Compares two signatures without leaking where they differ through timing.
bool SignaturesEqual(std::string_view a, std::string_view b);

}  // namespace lm
