#pragma once
// The two results screens drawn by code. Each adds its controller.
#include "platform/Scene.h"

namespace resultados_layout {

void ConstruyeNuevo(lm::Scene& escena);    // "ResultadosNew"
void ConstruyeClasico(lm::Scene& escena);  // "Resultados"

}  // namespace resultados_layout
