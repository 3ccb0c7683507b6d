#include "app/cli.h"

int main(int argc, char** argv) { return zv::RunCliProgram(argc, argv); }
