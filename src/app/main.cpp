#include "app/program.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pictures and frames come and go in blocks of megabytes from several threads; blocks from
    // 1 MiB up are given back when freed instead of staying in the heap (glibc would otherwise
    // raise this bound as they are freed, and the peak would grow with every thread).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    return vel::app::runProgram(argc, argv);
}
