#pragma once
// The game's icons: glyphs of the icon font (assets/fonts/MaterialDesignIcons.ttf), picked here by their
// names in that icon set so that every screen draws the same picture for the same thing. Icons are text
// in FontFace::Icons and go through the text renderer like any label.
#include <span>
#include <string>

namespace lm {

enum class Icon {
    Coin,
    Gem,
    Booster,
    Trophy,
    Plus,
    Gift,
    Video,
    Ranking,
    Shop,
    Inventory,
    Island,
    Home,
    MiniGame,
    Friends,
    Challenge,
    Menu,
    More,
    Share,
    Games,
    Settings,
    Privacy,
    Terms,
    Info,
    Exit,
    Close,
    Music,
    Sound,
    Left,
    Right,
    Check,
    Facebook,
    Discord,
    Instagram,
    Star,
    Later,
    Comment,
    Play,
    Back,
    Replay,
    Pause,
    Cards,
    Wheel,
    Season,
    Timer,
    Language,
};

struct IconGlyph {
    Icon icon;
    const char* name;  // the glyph's name in the icon set
    char32_t codepoint;
};

// Every icon the game uses, once.
std::span<const IconGlyph> IconTable();
// The icon's glyph as UTF-8 text.
std::string IconText(Icon icon);
// UTF-8 of one code point.
std::string Utf8Of(char32_t codepoint);

}  // namespace lm
