#pragma once
// Turns a frame's draw list into a PNG file without a window. The headless front end asks for one on
// `screenshot`; the desktop backend supplies the real one (the same drawing code as the window, onto an
// off-screen surface) and registers it with SetOffscreenRenderer before the run starts.
#include <memory>
#include <string>

#include "platform/DrawList.h"
#include "platform/FontMetrics.h"

namespace lm {

class OffscreenRenderer {
public:
    virtual ~OffscreenRenderer() = default;

    // Draws `list` (canvas coordinates, Engine::kCanvasWidth x kCanvasHeight) scaled to a picture of
    // `width` x `height` pixels and writes it as a PNG at `path`. False with `error` set when the picture
    // could not be drawn or written; no partial file is left behind then.
    virtual bool WritePng(const DrawList& list, int width, int height, const std::string& path,
                          std::string& error) = 0;

    // The text measurement of the fonts this renderer draws with, so that headless layouts match the
    // pictures; null when it measures with the runtime's approximate metrics.
    virtual FontMetrics* Metrics() { return nullptr; }
};

}  // namespace lm
