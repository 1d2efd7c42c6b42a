#include "app/LumoraApp.h"

int main(int argc, char** argv) {
    lm::app::LumoraApp app;
    return app.Main(argc, argv);
}
