#pragma once
// The registration panel: the player types a name (up to 10 characters) or takes the first name of the
// social-network account, and a guest account is registered under it.
#include <memory>
#include <string>

#include "platform/Scene.h"

class Services;

class RegisterManager : public lm::Controller {
public:
    static constexpr int kMaxNombre = 10;

    lm::Node* panel = nullptr;
    lm::Node* inputUserName = nullptr;
    lm::Node* okButton = nullptr;
    lm::Node* mano = nullptr;
    bool registrando = false;
    Services* service = nullptr;

    void Open() override;
    void Update() override;

    void RegisterAsGuest();
    void FacebookLogin();
    void OnRegisterDidFinish();

    // Builds the panel under `parent` and adds its controller to the screen.
    static RegisterManager* Build(lm::Scene& scene, lm::Node* parent);

private:
    Services& Servicio();
    void AplicaReglaOk();
    std::string Nombre() const;
    // Replies of the social network and the server may come after the panel is gone.
    std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
};
