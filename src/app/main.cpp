#include "app/program.hpp"

int main(int argc, char** argv) { return vel::app::runProgram(argc, argv); }
