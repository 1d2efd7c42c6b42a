/*
 * Start describes one notification channel and registers it with the platform; the first manager
 * constructed claims the shared pointer, and only that object's destructor clears it.
 */
#include "services/ZebPushManager.h"

#include "platform/PushNotificationChannels.h"

ZebPushManager* ZebPushManager::instance = nullptr;

ZebPushManager::ZebPushManager() {
    if (!instance) instance = this;
}

ZebPushManager::~ZebPushManager() {
    if (instance == this) instance = nullptr;
}

void ZebPushManager::Start() {
    lm::NotificationChannel channel;
    channel.id = "channel_id";
    channel.name = "Default Channel";
    channel.description = "Generic notifications";
    channel.importance = 3;
    lm::PushNotificationChannels::Get().RegisterChannel(channel);
}
