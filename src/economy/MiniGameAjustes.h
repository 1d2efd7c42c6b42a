#pragma once
// The bingo mini-game's tuning, in one place. The round table (durations, targets, ball counts, spins) is
// the game's own and lives in MiniGameModel; these are the values the screen's layout chooses.
//
// How they play together. A ball rolls every kWaitTime seconds, so a round rolls about
// duration / kWaitTime of its balls: 37 of 45 in round 1, every one in rounds 2 to 4 (the last with a
// couple of seconds to spare for its tap), 49 of 60 in round 5. A quick player (every card ball tapped
// within kFastTapTime, both boosters used) daubs the whole card from round 2 on and scores
// 12 x 60 + 100 = 820: enough for round 4's 750 with two slow taps to spare. In round 1 about two boxes
// miss their ball, and a quick player still scores some 600 against 250. A slow player (every tap late)
// earns half for the rolled boxes: at most 10 x 30 + 2 x 60 + 100 = 520, short of round 3's 550 and far
// short of round 4's 750. With one card and one set of values a slow player still clears rounds 1 and 2
// (holding a slow player under 250 would need a card too small for anyone to reach 750): those two are
// the warm-up, round 3 the first a slow player cannot pass. MiniGameModelTest plays both on 40 cards.
namespace minijuego {

inline constexpr int kMaxRounds = 5;  // shown as the total ("1/5")

// Seconds between balls: five or six balls are on the track at once, a ball's width apart, about one in
// five of them on the card, so a quick eye has time to find its box before the next one comes.
inline constexpr float kWaitTime = 0.8f;

// The numbers of a 75-ball game and its five columns, so the balls wear the match's column colours.
inline constexpr int kMinNumber = 1;
inline constexpr int kMaxNumber = 75;
inline constexpr int kMaxNumbersB = 15;
inline constexpr int kMaxNumbersI = 30;
inline constexpr int kMaxNumbersN = 45;
inline constexpr int kMaxNumbersG = 60;
inline constexpr int kMaxNumbersO = 75;

// Twelve boxes (four by three): large enough to read and tap on a phone held upright.
inline constexpr int kColumnasCarton = 4;
inline constexpr int kFilasCarton = 3;
inline constexpr int kCasillas = kColumnasCarton * kFilasCarton;

// A tap within two seconds of its ball appearing is quick: the ball is then still on the right half of
// the track, so the player sees it as the cue.
inline constexpr float kFastTapTime = 2.0f;
// Points of a quick tap (a slow one earns half) and of the bingo bonus.
inline constexpr int kFastScore = 60;
inline constexpr int kBingoScore = 100;

// Ball speed (canvas units a second) and arrival distance: a ball crosses the screen in about four
// seconds and is hidden on reaching the track's end, just off the screen's left edge.
inline constexpr float kMaxDistance = 280.0f;
inline constexpr float kMinDistance = 10.0f;

// The free daub's countdown and the wait before the first round's end may be taken.
inline constexpr float kMarcaLibreSegundos = 10.0f;
inline constexpr float kInicioRonda = 5.0f;

// The host's captions after a round: how long each one stays before the next step.
inline constexpr float kEsperaRondaSuperada = 1.0f;
inline constexpr float kEsperaPuntuaciones = 2.5f;
inline constexpr float kEsperaEliminados = 1.5f;
inline constexpr float kEsperaProximaRonda = 1.5f;

static_assert(kMaxNumber - kMinNumber + 1 >= 60, "every round's balls must fit in the number range");
static_assert(2 * kCasillas <= kMaxNumber - kMinNumber + 1, "a new card must differ from the last one");

}  // namespace minijuego
