#pragma once
// Facts about the device and the few things the game asks of it. The front end installs a backend.
#include <string>

#include "platform/Math.h"

namespace lm {

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    virtual Vec2 ScreenSize() = 0;        // pixels
    virtual float Dpi() = 0;
    virtual void OpenURL(const std::string& url) = 0;
    virtual void SetClipboard(const std::string& text) = 0;
    virtual void Vibrate() {}
    virtual void KeepScreenOn(bool) {}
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

    static void SetBackend(DeviceBackend* backend);  // not owned; null: a headless device
    static void SetUniqueIdentifier(std::string id); // tests and tools
    static void SetModel(std::string model);
};

}  // namespace lm
