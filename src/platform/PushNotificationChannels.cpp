/*
 * Keeps a list of notification channels, one entry per id, and reports each newly added one to the
 * log and the trace. Callers reach it through Get, which hands out the installed object, or a
 * local one built on first use while none is installed.
 */
#include "platform/PushNotificationChannels.h"

#include "platform/Log.h"
#include "platform/Trace.h"

namespace lm {

namespace {
PushNotificationChannels*& Installed() {
    static PushNotificationChannels* installed = nullptr;
    return installed;
}
}  // namespace

void PushNotificationChannels::RegisterChannel(const NotificationChannel& channel) {
    for (auto& existing : channels)
        if (existing.id == channel.id) {
            // A known id is overwritten in place and returns before the log and trace, so only an
            // id's first registration is reported.
            existing = channel;
            return;
        }
    channels.push_back(channel);
    Log::Info("Notification channel registered: ", channel.id);
    Trace::Emit("push", {{"op", "channel"},
                         {"id", channel.id},
                         {"name", channel.name},
                         {"description", channel.description},
                         {"importance", channel.importance}});
}

PushNotificationChannels& PushNotificationChannels::Get() {
    static PushNotificationChannels* local = new PushNotificationChannels();
    return Installed() ? *Installed() : *local;
}

void PushNotificationChannels::Set(PushNotificationChannels* value) {
    Installed() = value;
}

}  // namespace lm
