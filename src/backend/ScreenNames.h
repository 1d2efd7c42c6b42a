#pragma once
// Every screen of the game by name, as constants: code loads a `ScreenName`, never a bare string, so a
// load of a screen the game has no name for does not build. Some names belong to screens still to come
// (the shop, the rankings, the wheel, …); `Exists` says whether a screen of that name is built in, and
// their buttons ask it before loading so they can tell the player instead of doing nothing. The
// builders are registered by each subsystem through `Register` and gathered by the app's screen table.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Scene.h"

namespace screens {

class ScreenName {
public:
    explicit constexpr ScreenName(const char* text) : text(text) {}
    constexpr const char* c_str() const { return text; }
    std::string str() const { return text; }
    friend bool operator==(ScreenName a, ScreenName b) { return std::string_view(a.text) == b.text; }

private:
    const char* text;
};

inline constexpr ScreenName kLoading{"Loading"};
inline constexpr ScreenName kRegister{"Register"};
inline constexpr ScreenName kModalidad{"Modalidad"};
inline constexpr ScreenName kBuscarRival{"BuscarRival"};
inline constexpr ScreenName kGame1Carton{"Game1Carton"};
inline constexpr ScreenName kGameMulticarton{"GameMulticarton"};
inline constexpr ScreenName kGame1b{"Game1b"};  // the older one-card match screen
inline constexpr ScreenName kResultadosNew{"ResultadosNew"};
inline constexpr ScreenName kResultados{"Resultados"};
inline constexpr ScreenName kIsla1{"Isla1"};
inline constexpr ScreenName kIsla2{"Isla2"};
inline constexpr ScreenName kIsla3{"Isla3"};
inline constexpr ScreenName kIsla1_3D{"Isla1_3D"};
inline constexpr ScreenName kIsla2_3D{"Isla2_3D"};
inline constexpr ScreenName kIsla3_3D{"Isla3_3D"};
inline constexpr ScreenName kIsla1_3D_Layout{"Isla1_3D_Layout"};
inline constexpr ScreenName kIsla2_Layout{"Isla2_Layout"};
inline constexpr ScreenName kIsla3_Layout{"Isla3_Layout"};
inline constexpr ScreenName kHome{"Home"};
inline constexpr ScreenName kHomeLayout{"HomeLayout"};
inline constexpr ScreenName kRanking{"Ranking"};
inline constexpr ScreenName kRanking_home{"Ranking_home"};  // the rankings opened from a home screen
inline constexpr ScreenName kTienda{"Tienda"};
inline constexpr ScreenName kTiendaBoosters{"TiendaBoosters"};
inline constexpr ScreenName kRuleta{"Ruleta"};
inline constexpr ScreenName kSocial{"Social"};
inline constexpr ScreenName kBingoMiniGame{"BingoMiniGame"};
inline constexpr ScreenName kTragaperras{"Tragaperras"};  // the slot machine

inline constexpr ScreenName kAll[] = {
    kLoading,  kRegister,      kModalidad,     kBuscarRival,     kGame1Carton,  kGameMulticarton,
    kGame1b,   kResultadosNew, kResultados,    kIsla1,           kIsla2,        kIsla3,
    kIsla1_3D, kIsla2_3D,      kIsla3_3D,      kIsla1_3D_Layout, kIsla2_Layout, kIsla3_Layout,
    kHome,     kHomeLayout,    kRanking,       kRanking_home,    kTienda,       kTiendaBoosters,
    kRuleta,   kSocial,        kBingoMiniGame, kTragaperras};

// The constant of a name read at run time (a button's parameter, the active screen); none for a name no
// screen goes by.
std::optional<ScreenName> Named(std::string_view name);
// A screen of that name is built in.
bool Exists(ScreenName screen);
// Loads the screen; false (and logged) when it is not built in, for the caller to tell the player.
bool Load(ScreenName screen);
std::shared_ptr<lm::AsyncLoad> LoadAsync(ScreenName screen);
bool IsActive(ScreenName screen);
void Register(ScreenName screen, lm::SceneBuilder builder);

}  // namespace screens
