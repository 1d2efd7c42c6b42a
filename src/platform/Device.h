#pragma once
// Facts about the device and the few things the game asks of it. The front end installs a backend.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace lm {

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    virtual Vec2 ScreenSize() = 0;  // pixels
    virtual float Dpi() = 0;
    virtual void OpenURL(const std::string& url) = 0;
    virtual void SetClipboard(const std::string& text) = 0;
    virtual void Vibrate() {}
    virtual void KeepScreenOn(bool) {}
};

// The device without a window: a phone-sized screen; browser links, clipboard and vibrations are kept
// (and traced) so tests and the headless harness can see them.
class HeadlessDevice : public DeviceBackend {
public:
    Vec2 ScreenSize() override { return {1080, 1920}; }
    float Dpi() override { return 160; }
    void OpenURL(const std::string& url) override;
    void SetClipboard(const std::string& text) override;
    void Vibrate() override;

    std::vector<std::string> openedUrls;
    std::string clipboard;
    int vibrations = 0;
};

class Device {
public:
    // Stable per installation: generated once and kept in the data folder.
    static std::string UniqueIdentifier();
    static std::string Model();            // e.g. "Desktop Linux x86_64"
    static std::string OperatingSystem();  // e.g. "Linux"
    static std::string SystemLanguage();   // English name: "Spanish", "English", ... from the locale
    static std::string AppVersion();       // the build's version, e.g. "0.1.0"
    static Vec2 ScreenSize();
    static float Dpi();
    static void OpenURL(const std::string& url);
    static void SetClipboard(const std::string& text);
    static void Vibrate();
    static void KeepScreenOn(bool on);

    static void SetBackend(DeviceBackend* backend);   // not owned; null: a headless device
    static void SetUniqueIdentifier(std::string id);  // tests and tools
    static void SetModel(std::string model);
    // The built-in headless device (used while no backend is installed).
    static HeadlessDevice& Headless();
};

}  // namespace lm
