#include <malloc.h>

#include "app/LumoraApp.h"

int main(int argc, char** argv) {
    // Rendered pictures come and go in the hundreds of kilobytes: give each its own mapping, returned
    // on release, rather than letting glibc raise the threshold and strand freed pictures in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    lm::app::LumoraApp app;
    return app.Main(argc, argv);
}
