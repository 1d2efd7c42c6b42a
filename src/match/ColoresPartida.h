#pragma once
// Colours of the match screens that are specific to the match (column colours, cell states).
#include "platform/Math.h"
#include "platform/Palette.h"

namespace colores {

// Column colours of balls and card headers: B, I, N, G, O.
namespace pal = lm::palette;
constexpr lm::Color kColumna[5] = {pal::kColumnB, pal::kColumnI, pal::kColumnN, pal::kColumnG, pal::kColumnO};
constexpr lm::Color kFondoArriba = pal::kSkyTop;
constexpr lm::Color kFondoAbajo = pal::kSkyBottom;
constexpr lm::Color kPanel = pal::kPanelDark;
constexpr lm::Color kPanelClaro = pal::kPanelDarkEdge;
constexpr lm::Color kCelda = pal::kCardCell;
constexpr lm::Color kNumero = pal::kTextDark;
constexpr lm::Color kLila = pal::kBingoLilacTop;
constexpr lm::Color kOro = pal::kGold;
constexpr lm::Color kOroOscuro = pal::kBingoGoldBottom;
constexpr lm::Color kMarca = pal::kCardCellDaubed.WithAlpha(0.85f);
constexpr lm::Color kRojo = lm::Color(1, 0, 0, 1);
constexpr lm::Color kRojoCasilla = lm::Color::Hex(0xE0202A, 0.75f);
constexpr lm::Color kBlanco = lm::Color(1, 1, 1, 1);
constexpr lm::Color kNegro = lm::Color(0, 0, 0, 1);
constexpr lm::Color kSombra = lm::Color(0, 0, 0, 0.6f);
constexpr lm::Color kEnergia = lm::Color::Hex(0xFFE03A);
constexpr lm::Color kTablero = lm::Color::Hex(0x24124A);
constexpr lm::Color kTableroMarcado = lm::Color::Hex(0xFFD23F);
// Lead indicator colours.
constexpr lm::Color kGanando = lm::Color(1, 0.9882353f, 0.015686275f, 0.88235295f);
constexpr lm::Color kPerdiendo = lm::Color(0.8980392f, 0.1764706f, 0.1764706f, 0.88235295f);
// Booster box label and cost colours.
constexpr lm::Color kLetraBoost = lm::Color::Hex(0xFFFFFF);
constexpr lm::Color kLetraSinBoost = lm::Color::Hex(0xB9A8E0);
constexpr lm::Color kFreeBooster = lm::Color::Hex(0x52FF7A);
constexpr lm::Color kBoosterCost = lm::Color::Hex(0xFFD23F);
constexpr lm::Color kMensajes = lm::Color::Hex(0xFFF4B0);
// Seasonal looks of the cells: Christmas red with snow, summer coral with sunshine.
constexpr lm::Color kRojoNavidad = lm::Color::Hex(0xC8102E);
constexpr lm::Color kNieve = lm::Color::Hex(0xF4FAFF);
constexpr lm::Color kCoralVerano = lm::Color::Hex(0xFF6B5A);
constexpr lm::Color kSolVerano = lm::Color::Hex(0xFFB22E);

}  // namespace colores
