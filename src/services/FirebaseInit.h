#pragma once
// Firebase start-up: dependency check, analytics collection, remote configuration fetch and the
// messaging handlers. Runs when the first screen opens; kept for the whole run.
#include <string>

#include "platform/Scene.h"

class FirebaseInit : public lm::Controller {
public:
    static FirebaseInit* instance;
    static bool firebaseReady;  // true once Firebase's dependencies are available

    FirebaseInit();
    ~FirebaseInit() override;

    void Start() override;

    // Messaging handlers, shared with CloudMessagingInit.
    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const std::string& sender);

private:
    void DependenciasResueltas(bool available, const std::string& status);
    void InicializaRemoteConfig();
    void FetchTerminado(int outcome);
    void RegistraMensajeria();
    int tokenListener = 0, messageListener = 0;
};
