#pragma once
// The name-change panel of the island home: a new name for the account, or the social network's name
// and picture linked to it.
#include <string>

#include "backend/PanelNombre.h"

class CambioDeNombre : public PanelNombre {
public:
    lm::Node* facebookButton = nullptr;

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
    // Saves the player's picture from the social network as "Background.png" and makes it the profile's.
    static void GuardaFoto(const std::string& png);

private:
    void AlAceptar() override { RegisterAsGuest(); }
    void AlEntrarConRedSocial() override { FacebookLogin(); }
    void AlTerminarCambio(bool ok);
};
