#pragma once
// The platform's notification channels. The local stand-in records the registrations (log and trace).
#include <string>
#include <vector>

namespace lm {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // default importance
};

class PushNotificationChannels {
public:
    virtual ~PushNotificationChannels() = default;
    virtual void RegisterChannel(const NotificationChannel& channel);
    const std::vector<NotificationChannel>& Channels() const { return channels; }

    static PushNotificationChannels& Get();
    static void Set(PushNotificationChannels* channels);  // not owned; null reinstalls the local one

private:
    std::vector<NotificationChannel> channels;
};

}  // namespace lm
