#pragma once
// Screens of the backend client: "Loading", the first screen of every run, and "Register".
#include "backend/BackendConfig.h"

// The settings the loading screen gives the backend client; call before the first frame.
void SetBackendConfig(BackendConfig config);
void RegisterBackendScreens();
