/*
 * Hands the arguments to the shell's start-up and returns its status.
 */
#include "shell/startup.hpp"

int main(int argc, char** argv) { return qv::shell::run(argc, argv); }
