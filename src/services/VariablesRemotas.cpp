/*
 * Holds the flag values in one registered object and answers static reads from it, or from the
 * defaults when there is none.
 */
#include "services/VariablesRemotas.h"

VariablesRemotas* VariablesRemotas::instance = nullptr;

VariablesRemotas::VariablesRemotas() {
    // The first object stays registered; later ones do not replace it.
    if (!instance) instance = this;
}

VariablesRemotas::~VariablesRemotas() {
    if (instance == this) instance = nullptr;
}

// Without the object (tools, tests of single screens) the build values hold.
bool VariablesRemotas::NuevoGamePlay() {
    // The temporary registers itself as instance while it is read, and its destructor clears the
    // pointer again.
    return instance ? instance->nuevoGamePlay : VariablesRemotas().nuevoGamePlay;
}
bool VariablesRemotas::TutorialGuiado() {
    return instance ? instance->tutorialGuiado : VariablesRemotas().tutorialGuiado;
}
bool VariablesRemotas::BoostersObligatorios() {
    return instance ? instance->boostersObligatorios : VariablesRemotas().boostersObligatorios;
}
bool VariablesRemotas::LayoutHome() {
    return instance ? instance->layoutHome : VariablesRemotas().layoutHome;
}
