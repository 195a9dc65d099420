// One libFuzzer target; VELVETINA_FUZZ_ENTRY names which reader it feeds (fuzz_entries.hpp).

#include "fuzz_entries.hpp"

#include "platform/system/log.hpp"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vel::log::setLevel(vel::log::Level::off);  // millions of inputs, each with its warning
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const velfuzz::Entry entry = velfuzz::entryNamed(VELVETINA_FUZZ_ENTRY);
    if (!entry) {
        std::fprintf(stderr, "no fuzz entry named %s\n", VELVETINA_FUZZ_ENTRY);
        std::abort();
    }
    entry({data, size});
    return 0;
}
