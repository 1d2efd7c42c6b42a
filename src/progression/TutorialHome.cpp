/*
 * Steps the tutorial's page counter; closing leaves it on the last page.
 */
#include "progression/TutorialHome.h"

bool TutorialHome::Siguiente() {
    if (!abierto) return false;
    if (pagina + 1 >= kPaginas) {
        abierto = false;
        return false;
    }
    ++pagina;
    return true;
}
