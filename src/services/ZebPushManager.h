#pragma once
// Push notifications: registers the default notification channel when it starts. The game schedules
// no local notifications. Kept for the whole run.
#include "platform/Scene.h"

class ZebPushManager : public lm::Controller {
public:
    static ZebPushManager* instance;

    ZebPushManager();
    ~ZebPushManager() override;

    void Start() override;
};
