#include "app/program.hpp"

#include <CLI/CLI.hpp>

#include <iostream>

namespace vel::app {

int runProgram(int argc, char** argv) {
    CLI::App cli{"Velvetina: a beauty-salon game"};
    cli.set_version_flag("--version", std::string("velvetina ") + VELVETINA_VERSION);
    CLI11_PARSE(cli, argc, argv);
    return 0;
}

}  // namespace vel::app
