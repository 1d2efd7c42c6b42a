#pragma once
// The name-change panel of the island home: a new name for the account, or the social network's name
// and picture linked to it.
#include <memory>
#include <string>

#include "platform/Scene.h"

class CambioDeNombre : public lm::Controller {
public:
    static constexpr int kMaxNombre = 10;

    lm::Node* panel = nullptr;
    lm::Node* inputUserName = nullptr;
    lm::Node* okButton = nullptr;
    lm::Node* facebookButton = nullptr;
    bool registrando = false;

    // The island home offers the panel when the account still has the guest name, has never been named,
    // and more than two matches were finished since it was last offered.
    static bool TocaOfrecer();
    // Shows the panel: resets that match count and sends the name-request event.
    void Abrir();
    void Cerrar();
    bool Abierto() const;

    void Update() override;

    // OK: the typed name, or `nombre` when given.
    void RegisterAsGuest(const std::string& nombre = {});
    void FacebookLogin();

    static CambioDeNombre* Build(lm::Scene& scene, lm::Node* parent);

private:
    void AlTerminarCambio(bool ok);
    void GuardaFoto(const std::string& png);
    std::string Nombre() const;
    // Replies of the social network and the server may come after the panel is gone.
    std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
};
