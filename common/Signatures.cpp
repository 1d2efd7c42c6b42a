/*
 * Builds the text each kind of signed request is digested over, then digests and compares it.
 * Every builder function feeds its fields to an InputBuilder in a fixed order, and SignatureOf
 * hashes the resulting text. Both sides must pass the same values in the same order, because a
 * changed, missing or moved segment gives another digest.
 */
#include "common/Signatures.h"

#include "common/Md5.h"

namespace lm {

namespace {

// Joins segments with ':' as they arrive. The flag, not the emptiness of text_, decides whether a
// separator is due, so an empty first segment still counts: adding "" and then "x" gives ":x".
class InputBuilder {
public:
    InputBuilder& Add(std::string_view text) {
        if (!first_) text_.push_back(':');
        text_.append(text);
        first_ = false;
        return *this;
    }
    // The temporary string outlives the inner call, which copies its characters into text_, so no
    // view is left dangling.
    InputBuilder& Add(int64_t number) { return Add(std::string_view(std::to_string(number))); }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
    bool first_ = true;
};

}  // namespace

// Account 7, timestamp 100, 50 points, seed 3, result 1, casino 5, 3 cards and secret S give
// "7:100:50:3:1:5:3:S"; two watched videos add ":2". Optional fields follow the secret and leave
// no empty segment when absent.
std::string ScoreSignatureInput(const ScoreSignatureFields& f, std::string_view secret) {
    InputBuilder input;
    input.Add(f.accountId)
        .Add(f.timestamp)
        .Add(f.points)
        .Add(f.seed)
        .Add(f.result)
        .Add(f.casino)
        .Add(f.cards);
    input.Add(secret);
    if (!f.boostersUsed.empty()) input.Add(f.boostersUsed);
    if (!f.challengeId.empty()) input.Add(f.challengeId);
    if (f.videosWatched > 0) input.Add(f.videosWatched);
    if (f.boostersNotUsed > 0) input.Add(f.boostersNotUsed);
    return input.Take();
}

std::string AdCollectSignatureInput(std::string_view accountId, int32_t timestamp, std::string_view placement,
                                    std::string_view secret) {
    return InputBuilder().Add(accountId).Add(timestamp).Add(placement).Add(secret).Take();
}

std::string DailyVideoSignatureInput(std::string_view accountId, int32_t timestamp, int64_t rewardId,
                                     std::string_view secret) {
    return InputBuilder().Add(accountId).Add(timestamp).Add(rewardId).Add(secret).Take();
}

std::string DailyMissionSignatureInput(std::string_view accountId, int32_t timestamp, int64_t rewardType,
                                       int64_t rewardAmount, std::string_view secret) {
    return InputBuilder().Add(accountId).Add(timestamp).Add(rewardType).Add(rewardAmount).Add(secret).Take();
}

std::string MatchInputsSignatureInput(std::string_view accountId, int32_t timestamp, int64_t seed,
                                      int64_t casino, int64_t cards, std::string_view setup,
                                      std::string_view inputs, std::string_view secret) {
    return InputBuilder()
        .Add(accountId)
        .Add(timestamp)
        .Add(seed)
        .Add(casino)
        .Add(cards)
        .Add(setup)
        .Add(inputs)
        .Add(secret)
        .Take();
}

std::string RouletteSignatureInput(std::string_view accountId, int32_t timestamp, int64_t gems,
                                   int64_t premiumGems, int64_t coins, int64_t premiumCoins,
                                   std::string_view secret) {
    return InputBuilder()
        .Add(accountId)
        .Add(timestamp)
        .Add(gems)
        .Add(premiumGems)
        .Add(coins)
        .Add(premiumCoins)
        .Add(secret)
        .Take();
}

// The reduction to ASCII covers the whole input, secret included.
std::string SignatureOf(std::string_view input) {
    return Md5Hex(AsciiForDigest(input));
}

bool SignaturesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Differences accumulate without an early exit, so the loop's length depends only on the
        // size; unequal sizes return before it.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace lm
