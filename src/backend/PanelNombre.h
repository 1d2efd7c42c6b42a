#pragma once
// What the registration panel and the name-change panel share: the typed name, the OK button, the
// social-network sign-in that fetches the account's details, and the panel's frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/SocialNetwork.h"

class PanelNombre : public lm::Controller {
public:
    static constexpr int kMaxNombre = 10;

    lm::Node* panel = nullptr;
    lm::Node* inputUserName = nullptr;
    lm::Node* okButton = nullptr;
    bool registrando = false;

protected:
    std::string Nombre() const;
    // Signs in with these permissions; once in, runs `alEntrar`. A cancelled sign-in is only logged.
    void EntraEnRedSocial(const std::vector<std::string>& permisos, std::function<void()> alEntrar);
    // Asks the network for `ruta`; `alResponder` gets the answer when it succeeds (a failure is logged).
    void PideGrafo(const std::string& ruta, std::function<void(const lm::SocialGraphResult&)> alResponder);

    // The dimmed backdrop over the whole canvas and the panel box on it; returns the box.
    static lm::Node* ConstruyeMarco(lm::Node* root, float alto);
    // The OK button (Enter presses it) at the box's middle and the social-network button at
    // `yRedSocial`; keeps the OK button and returns the other.
    lm::Node* ConstruyeBotones(lm::Scene& scene, lm::Node* box, float yRedSocial);
    virtual void AlAceptar() = 0;
    virtual void AlEntrarConRedSocial() = 0;

    // Replies of the social network and the server may come after the panel is gone.
    std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
};
