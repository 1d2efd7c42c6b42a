#pragma once
// The game's colours in one place, so every screen and both front ends share one look: a deep violet
// night behind warm panels, lilac and gold for the BINGO button, one bright colour per card column.
#include "platform/Math.h"

namespace lm::palette {

// Backdrop: a vertical gradient from kSkyTop to kSkyBottom; kLetterbox fills the bars around the canvas.
inline constexpr Color kSkyTop = Color::Hex(0x2A1858);
inline constexpr Color kSkyBottom = Color::Hex(0x6A2C8E);
inline constexpr Color kLetterbox = Color::Hex(0x120A24);

// The five column colours, B I N G O, on balls, headers and daubs.
inline constexpr Color kColumnB = Color::Hex(0x2F80ED);
inline constexpr Color kColumnI = Color::Hex(0xEB3B5A);
inline constexpr Color kColumnN = Color::Hex(0x9B51E0);
inline constexpr Color kColumnG = Color::Hex(0x27AE60);
inline constexpr Color kColumnO = Color::Hex(0xF2994A);

// Column colour by index 0..4 (B..O); any other index gets the neutral lilac.
constexpr Color ColumnColour(int column) {
    switch (column) {
        case 0:
            return kColumnB;
        case 1:
            return kColumnI;
        case 2:
            return kColumnN;
        case 3:
            return kColumnG;
        case 4:
            return kColumnO;
        default:
            return Color::Hex(0xB79CF0);
    }
}
// The same by letter 'B', 'I', 'N', 'G', 'O'.
constexpr Color ColumnColour(char letter) {
    switch (letter) {
        case 'B':
            return kColumnB;
        case 'I':
            return kColumnI;
        case 'N':
            return kColumnN;
        case 'G':
            return kColumnG;
        case 'O':
            return kColumnO;
        default:
            return ColumnColour(-1);
    }
}

// The BINGO button: a lilac body (gradient top to bottom) holding a gold face with a darker gold rim.
inline constexpr Color kBingoLilacTop = Color::Hex(0xC6A4FF);
inline constexpr Color kBingoLilacBottom = Color::Hex(0x8A5CE6);
inline constexpr Color kBingoGoldTop = Color::Hex(0xFFE27A);
inline constexpr Color kBingoGoldBottom = Color::Hex(0xF5A623);
inline constexpr Color kBingoGoldRim = Color::Hex(0xB8740A);
inline constexpr Color kBingoLabel = Color::Hex(0x5B2E00);

// Panels and cards.
inline constexpr Color kPanel = Color::Hex(0xFBF7FF);
inline constexpr Color kPanelEdge = Color::Hex(0xD8C7F7);
inline constexpr Color kPanelDark = Color::Hex(0x3B2474);
inline constexpr Color kPanelDarkEdge = Color::Hex(0x5E3FA8);
inline constexpr Color kOverlayDim = Color::Hex(0x0B0618, 0.6f);
inline constexpr Color kCardCell = Color::Hex(0xFFFFFF);
inline constexpr Color kCardCellDaubed = Color::Hex(0xFF5FA2);
inline constexpr Color kCardFreeCell = Color::Hex(0xFFD54A);
inline constexpr Color kShadow = Color::Hex(0x0B0420, 0.35f);

// Buttons other than BINGO.
inline constexpr Color kButtonPrimary = Color::Hex(0x2BB673);  // play, confirm
inline constexpr Color kButtonPrimaryDark = Color::Hex(0x1E8C57);
inline constexpr Color kButtonSecondary = Color::Hex(0x7B61FF);  // other actions
inline constexpr Color kButtonSecondaryDark = Color::Hex(0x5A43D6);
inline constexpr Color kButtonDanger = Color::Hex(0xE5484D);  // close, cancel
inline constexpr Color kGold = Color::Hex(0xFFD54A);          // coins, prizes
inline constexpr Color kGem = Color::Hex(0x3EE0C8);           // gems

// Text.
inline constexpr Color kTextDark = Color::Hex(0x2A1A4A);   // on light panels and card cells
inline constexpr Color kTextLight = Color::Hex(0xFFFFFF);  // on dark panels and buttons
inline constexpr Color kTextMuted = Color::Hex(0x8C7AAE);
inline constexpr Color kTextGold = Color::Hex(0xFFD54A);
inline constexpr Color kTextOutline = Color::Hex(0x2A0F4F);

// How a held button darkens and how a button that cannot be used greys out.
inline constexpr float kPressedShade = 0.78f;
inline constexpr float kDisabledGreyMix = 0.75f;
inline constexpr float kDisabledAlpha = 0.6f;
inline constexpr Color kDisabledGrey = Color::Hex(0x9C98A8);

constexpr Color PressedTint(Color c) {
    return {c.r * kPressedShade, c.g * kPressedShade, c.b * kPressedShade, c.a};
}
constexpr Color DisabledTint(Color c) {
    const float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    const float grey = (luma + kDisabledGrey.r) * 0.5f;
    const float keep = 1 - kDisabledGreyMix;
    return {c.r * keep + grey * kDisabledGreyMix, c.g * keep + grey * kDisabledGreyMix,
            c.b * keep + grey * kDisabledGreyMix, c.a * kDisabledAlpha};
}

}  // namespace lm::palette
