#pragma once
// The registration panel: the player types a name (up to 10 characters) or takes the first name of the
// social-network account, and a guest account is registered under it.
#include "backend/PanelNombre.h"

class Services;

class RegisterManager : public PanelNombre {
public:
    lm::Node* mano = nullptr;
    Services* service = nullptr;

    void Open() override;
    void Update() override;

    void RegisterAsGuest();
    void FacebookLogin();
    void OnRegisterDidFinish();

    // Builds the panel under `parent` and adds its controller to the screen.
    static RegisterManager* Build(lm::Scene& scene, lm::Node* parent);

private:
    void AlAceptar() override { RegisterAsGuest(); }
    void AlEntrarConRedSocial() override { FacebookLogin(); }
    Services& Servicio();
    void AplicaReglaOk();
};
