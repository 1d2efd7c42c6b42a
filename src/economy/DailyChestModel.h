#pragma once
// The daily video chest's rules with no nodes: how the four reward buttons look for the server's next
// reward, which parts of the after-screen switch, the analytics event of a collected reward and the
// countdown's text. `DailyChest` draws them.
#include <array>
#include <optional>
#include <string>

namespace daily_chest {

inline constexpr int kPremios = 4;
inline constexpr int kSerieAgotada = 5;  // nextRewardID once the fourth reward was collected

// A button's look: its sprite index (0 unlocked, 1 collected, 2 locked) and its caption key.
enum class Boton { Desbloqueado = 0, Recogido = 1, Bloqueado = 2 };
const char* ClaveDe(Boton b);  // "unlocked", "collected", "locked"
inline int SpriteDe(Boton b) {
    return static_cast<int>(b);
}

// The after-screen's parts: the reward just won and the next one announced. A part with no value is left
// as it is.
struct PartesAfter {
    std::optional<bool> coinsReward, gemsReward, boosterReward, gems, booster, noAds;
    bool operator==(const PartesAfter&) const = default;
};

struct Estado {
    std::array<Boton, kPremios> botones{};
    PartesAfter after;
};

// The panel for `nextRewardID`: 1..4 that reward unlocked, those before it collected and those after it
// locked; any other value (0 at sign-in, 5 used up) all collected.
Estado EstadoPara(int nextRewardID);

enum class Evento { Coins, Gems, Boosts, Ads };
// The event of the reward just collected, told by the next one: 2 coins, 3 gems, 4 boosters, else the
// last.
Evento EventoTrasCobro(int nextRewardID);

// "HH:MM:SS" of the seconds left: hours are the hours part of the duration (0-23). Once the time has
// run out it reads "00:00:00".
std::string Cuenta(float segundos);

}  // namespace daily_chest
