#pragma once
// What the page records when its address carries "?timings", for the browser benchmark: how long each
// frame of a running match took (its logic, its draw list and the canvas's drawing, finished), and how
// long after the navigation the first island frame was on the canvas. Published on the page as
// `window.lumoraTimings` whenever a figure changes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DrawList.h"

namespace lm::web {

class WebTimings {
public:
    // One match from its first called ball to its end.
    struct Match {
        int cards = 0;
        int64_t frames = 0;
        double totalMs = 0, worstMs = 0;
        double gameMs = 0;          // of totalMs, the game's logic and draw list before the canvas draws
        double worstAtSeconds = 0;  // game time into the match of the slowest frame
        double startedAt = 0;       // game time of its first timed frame
        // Of the canvas's pixels, the share redrawn, summed over the frames and in the slowest frame.
        double damagedShare = 0, worstDamagedShare = 0;
        int64_t wholeFrames = 0;  // frames drawn whole (a screen change, most of the canvas moving)
        int64_t slowFrames = 0;   // frames above 16 ms
        bool ended = false;
    };

    // A frame that began, had its draw list ready and ended with the canvas drawn at these page times
    // (ms since the navigation), at game time `now`, redrawing `damagedShare` of the canvas's pixels
    // (1 when drawn whole), the first `stillCommands` of its drawn commands those of the frame before,
    // `firstChanged` the first that was not (null when none).
    void FrameDrawn(double beganMs, double listMs, double endedMs, double now, double damagedShare,
                    size_t stillCommands, const DrawCmd* firstChanged);

    const std::vector<Match>& Matches() const { return matches; }
    double FirstIslandMs() const { return firstIslandMs; }
    std::string ToJson() const;

private:
    void Publish() const;
    bool MatchFrame(double tookMs, double gameMs, double now, double damagedShare, size_t stillCommands,
                    const DrawCmd* firstChanged);

    std::vector<Match> matches;
    double firstIslandMs = -1;
    const void* timedMatch = nullptr;  // the match the last entry of `matches` belongs to, while it shows
};

}  // namespace lm::web
