/*
 * Pure functions with no state: only an exact 5 resets the counter, so 6 stays 6.
 */
#include "progression/ReglasHome.h"

namespace reglas_home {

int SesionesAlAbrir(int sesiones) {
    return sesiones == 5 ? 0 : sesiones;
}

std::string IdiomaDeCodigo(std::string_view codigo) {
    if (codigo == "es") return "Spanish";
    if (codigo == "fr") return "French";
    return "English";
}

}  // namespace reglas_home
