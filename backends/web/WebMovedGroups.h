#pragma once
// Groups of commands that shake together, unchanged otherwise (a panel shaken by a few pixels, every one
// of its commands shifted alike, back and forth from frame to frame): the page draws such a group once into a
// bitmap as it lies at rest and copies the bitmap, shifted, for as long as it moves, instead of redrawing its
// commands every frame. The copy is placed on whole pixels, as the desktop places its cached pictures: while
// the group moves it may lie up to half a pixel from where drawing it directly would put it; back at rest it
// is drawn as it is.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/CanvasView.h"
#include "platform/DamageTracker.h"
#include "platform/DrawList.h"

namespace lm::web {

class WebMovedGroups {
public:
    // Fewer commands moving together are drawn as they are.
    static constexpr size_t kMinCommands = 12;
    // A shake moves its commands by at least kMinStep and at most kMaxStep (canvas units) a frame and
    // turns back from one frame to the next; a smooth motion turns back only slowly, and is drawn as it
    // is, at its exact place.
    static constexpr float kMinStep = 0.5f;
    static constexpr float kMaxStep = 4;
    // A shake is short: a group is let go after this many frames.
    static constexpr int kMaxFrames = 30;
    // A group moved further than this from where it rested is let go.
    static constexpr float kMaxShift = 8;
    static constexpr size_t kMaxGroups = 32;
    static constexpr uint64_t kKeyMask = (uint64_t(1) << 48) - 1;

    struct Run {
        size_t first = 0, last = 0;  // list indices of its first and last commands
        uint64_t key = 0;            // its pixels at rest: the page's bitmap
        PixelRect rest;              // its pixel box at rest
        Vec2 shift;                  // in pixels, from rest to where it is now
    };

    // The groups of `list` to draw from bitmaps, in drawing order, after `damage` was updated with it.
    const std::vector<Run>& Find(const DrawList& list, const DamageTracker& damage, const CanvasView& view);
    // The pixels can no longer be trusted: every group starts anew.
    void Forget() { groups.clear(); }
    // The pixel boxes of the groups the last Find let go, where the canvas may hold their copies placed
    // otherwise than drawing their commands would: to be redrawn.
    const std::vector<PixelRect>& Ended() const { return ended; }

private:
    struct Seen {
        size_t index;
        uint64_t shape;  // the command besides its place
        Vec2 place;
        bool topLevel;
    };
    struct Group {
        uint64_t content;  // its commands besides their place, and their places relative to the first
        Vec2 rest;         // the first command's place at rest
        size_t firstSeen;  // where its first command was in the drawn commands of the last frame
        size_t count;
        PixelRect drawn;  // where its copy was placed last
        int frames = 0;   // followed so far
    };
    void Collect(const DrawList& list, const DamageTracker& damage);
    uint64_t Content(size_t from, size_t count) const;
    bool MovedAlike(size_t i, Vec2 delta) const;
    // Follows the group `g` of the last frame into this one; false when it is let go.
    bool Continue(Group g, const DamageTracker& damage, const CanvasView& view, std::vector<Group>& kept);
    void Start(size_t from, size_t count, const DamageTracker& damage, const CanvasView& view,
               std::vector<Group>& kept);
    void AddRun(Group& g, const DamageTracker& damage, const CanvasView& view);

    bool Shaking(size_t i, Vec2 delta) const;

    std::vector<Seen> now, before, earlier;
    std::vector<Group> groups;
    std::vector<char> taken;
    std::vector<Run> runs;
    std::vector<PixelRect> ended;
    float lastScale = 0;
};

}  // namespace lm::web
