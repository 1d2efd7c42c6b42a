/*
 * Forwards messaging tokens and message senders to FirebaseInit's static handlers from Start until
 * destruction. The first object created becomes the instance, and a later one does not replace it.
 */
#include "services/CloudMessagingInit.h"

#include "platform/FirebaseServices.h"
#include "services/FirebaseInit.h"

CloudMessagingInit* CloudMessagingInit::instance = nullptr;

CloudMessagingInit::CloudMessagingInit() {
    if (!instance) instance = this;
}

CloudMessagingInit::~CloudMessagingInit() {
    auto& firebase = lm::FirebaseServices::Get();
    // An id of 0 means Start has not registered that listener, so there is nothing to remove.
    if (tokenListener) firebase.MessagingRemoveListener(tokenListener);
    if (messageListener) firebase.MessagingRemoveListener(messageListener);
    if (instance == this) instance = nullptr;
}

void CloudMessagingInit::Start() {
    auto& firebase = lm::FirebaseServices::Get();
    tokenListener = firebase.MessagingAddTokenListener(&FirebaseInit::OnTokenReceived);
    messageListener = firebase.MessagingAddMessageListener(
        [](const lm::FirebaseMessage& message) { FirebaseInit::OnMessageReceived(message.from); });
}
