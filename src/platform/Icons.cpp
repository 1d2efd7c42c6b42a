/*
 * Maps each listed icon to a glyph of the icon font and returns it as UTF-8 text that can be drawn
 * like any other string. IconText searches the constant table and passes the code point it finds
 * to Utf8Of; IconTable exposes the same table for reading.
 */
#include "platform/Icons.h"

#include <array>

namespace lm {

namespace {

// Code points of the icon set shipped in assets/fonts (Debian's fonts-materialdesignicons-webfont).
constexpr std::array kIcons{
    IconGlyph{Icon::Coin, "coin", 0xF178},
    IconGlyph{Icon::Gem, "diamond", 0xF1C8},
    IconGlyph{Icon::Booster, "flash", 0xF241},
    IconGlyph{Icon::Trophy, "trophy", 0xF538},
    IconGlyph{Icon::Plus, "plus", 0xF415},
    IconGlyph{Icon::Gift, "gift", 0xF2A1},
    IconGlyph{Icon::Video, "video", 0xF567},
    IconGlyph{Icon::Ranking, "crown", 0xF1A5},
    IconGlyph{Icon::Shop, "cart", 0xF110},
    IconGlyph{Icon::Inventory, "briefcase", 0xF0D6},
    IconGlyph{Icon::Island, "beach", 0xF092},
    IconGlyph{Icon::Home, "home", 0xF2DC},
    IconGlyph{Icon::MiniGame, "dice-5", 0xF1CE},
    IconGlyph{Icon::Friends, "account-multiple", 0xF00E},
    IconGlyph{Icon::Challenge, "sword", 0xF4E5},
    IconGlyph{Icon::Menu, "menu", 0xF35C},
    IconGlyph{Icon::More, "dots-horizontal", 0xF1D8},
    IconGlyph{Icon::Share, "share-variant", 0xF497},
    IconGlyph{Icon::Games, "gamepad-variant", 0xF297},
    IconGlyph{Icon::Settings, "settings", 0xF493},
    IconGlyph{Icon::Privacy, "security", 0xF483},
    IconGlyph{Icon::Terms, "file-document", 0xF219},
    IconGlyph{Icon::Info, "information", 0xF2FC},
    IconGlyph{Icon::Exit, "exit-to-app", 0xF206},
    IconGlyph{Icon::Close, "close", 0xF156},
    IconGlyph{Icon::Music, "music-note", 0xF387},
    IconGlyph{Icon::Sound, "volume-high", 0xF57E},
    IconGlyph{Icon::Left, "chevron-left", 0xF141},
    IconGlyph{Icon::Right, "chevron-right", 0xF142},
    IconGlyph{Icon::Check, "check", 0xF12C},
    IconGlyph{Icon::Facebook, "facebook", 0xF20C},
    IconGlyph{Icon::Discord, "discord", 0xF66F},
    IconGlyph{Icon::Instagram, "instagram", 0xF2FE},
    IconGlyph{Icon::Star, "star", 0xF4CE},
    IconGlyph{Icon::Later, "timer-sand", 0xF51F},
    IconGlyph{Icon::Comment, "comment-text", 0xF188},
    IconGlyph{Icon::Play, "play", 0xF40A},
    IconGlyph{Icon::Back, "arrow-left", 0xF04D},
    IconGlyph{Icon::Replay, "replay", 0xF459},
    IconGlyph{Icon::Pause, "pause", 0xF3E4},
    IconGlyph{Icon::Cards, "cards-outline", 0xF639},
    IconGlyph{Icon::Wheel, "autorenew", 0xF06A},
    IconGlyph{Icon::Season, "calendar-clock", 0xF0F0},
    IconGlyph{Icon::Timer, "timer", 0xF51B},
    IconGlyph{Icon::Language, "translate", 0xF5CA},
};

}  // namespace

// The span views an array with static storage, so it stays valid for the whole run.
std::span<const IconGlyph> IconTable() {
    return kIcons;
}

// Expects a valid code point: surrogates and values above 0x10FFFF are not filtered out.
std::string Utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        // The lead byte carries the bits above the low six: 0xE9 gives C3 A9.
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Every glyph in the table falls in this range. 0xF178 splits into 0xF, 0x05 and 0x38,
        // giving the bytes EF 85 B8.
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        // Beyond 0xFFFF a fourth byte is needed; each byte after the lead still carries six bits.
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

std::string IconText(Icon icon) {
    // A linear search by value, so the table's order need not follow the enum's.
    for (const IconGlyph& g : kIcons)
        if (g.icon == icon) return Utf8Of(g.codepoint);
    // An icon without a table row gives an empty string, so a new enumerator needs a row to show
    // anything.
    return {};
}

}  // namespace lm
