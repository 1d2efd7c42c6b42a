#pragma once
// Feature flags that steer variants of the game. Their values are the build's; the remote configuration
// is fetched at start but no flag is taken from it.
#include "platform/Scene.h"

class VariablesRemotas : public lm::Controller {
public:
    static VariablesRemotas* instance;

    VariablesRemotas();
    ~VariablesRemotas() override;

    bool nuevoGamePlay = true;
    bool tutorialGuiado = true;
    bool boostersObligatorios = true;
    bool layoutHome = false;
    bool newTutorial = false;
    bool publicidad = true;
    bool publiTerceraSesion = false;
    bool publiPrimeraSegundaSesion = true;

    // Flag reads that fall back to the build value when no VariablesRemotas object exists.
    static bool NuevoGamePlay();
    static bool TutorialGuiado();
    static bool BoostersObligatorios();
    static bool LayoutHome();
};
