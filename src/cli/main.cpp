// quorvane-cli's entry point (see cli/cli_main.hpp).
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_main.hpp"

int main(int argc, char** argv) {
    // With argc 0 there is no program name to skip.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = qv::cli::cli_main(args, std::cout, std::cerr);
    // Flushing first lets a failed write show in the stream state, which turns even a successful
    // status into 1.
    std::cout.flush();
    return std::cout ? status : 1;
}
