#pragma once
// Device facts of the browser: the canvas's size in pixels and its density, links opened in a new tab,
// the clipboard and vibration where the browser offers them.
#include "platform/Device.h"

namespace lm::web {

class WebDevice : public DeviceBackend {
public:
    Vec2 ScreenSize() override;
    float Dpi() override;
    void OpenURL(const std::string& url) override;
    void SetClipboard(const std::string& text) override;
    void Vibrate() override;
};

}  // namespace lm::web
