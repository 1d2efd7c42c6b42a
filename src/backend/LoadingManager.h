#pragma once
// The first screen, "Loading": creates the objects that live for the whole run, runs the start-up
// requests (address, configuration, sign-in, islands) with a progress bar, shows the update pop-up for an
// obsolete version, and offers a retry when the server stays silent.
#include <string>

#include "backend/BackendConfig.h"
#include "backend/ReplyTargets.h"
#include "platform/Scene.h"

class LoadingManager : public lm::Controller, public LoadingReplyTarget {
public:
    // Settings of the backend client created by this screen; the app sets them before the first frame.
    static BackendConfig& Configuration();

    LoadingManager() = default;

    lm::Node* UpdatePopUp = nullptr;
    lm::Node* botonContinue = nullptr;
    std::string store;
    lm::Node* rellenoBarra = nullptr;
    lm::Node* sinConexion = nullptr;  // the "no connection" notice with its retry button

    void Open() override;
    void Start() override;
    void Update() override;

    void VersionObsoleta(const std::string& obsolete, const std::string& urlStore) override;
    void OpenStore();
    void ContinueWithoutUpdate();
    // The retry of the "no connection" notice: sends again the start-up step that got no answer.
    void Reintentar();

    // The layout of "Loading".
    static void Build(lm::Scene& scene);

    float Progreso() const;
    bool EnIsla() const { return enIsla; }

private:
    void CreaPersistentes();
    void IniciaRedSocial();
    void CuentaDiasDeJuego();

    bool enIsla = false;
    float sinRespuestaDesde = 0;  // real seconds without start-up progress
    float ultimoProgreso = -1;
};
