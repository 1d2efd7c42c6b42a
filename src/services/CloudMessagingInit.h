#pragma once
// Second messaging component: registers the same token and message handlers as FirebaseInit when it
// starts, so a token is stored by both. Kept for the whole run.
#include "platform/Scene.h"

class CloudMessagingInit : public lm::Controller {
public:
    static CloudMessagingInit* instance;

    CloudMessagingInit();
    ~CloudMessagingInit() override;

    void Start() override;

private:
    int tokenListener = 0, messageListener = 0;
};
