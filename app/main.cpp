/*
 * Turns the command line into options and passes them with the standard streams to runPlayer,
 * whose result is the exit status; bad options end with 2, a help request with 0.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = rumowana::parseOptions(args, error);
    if (!options) {
        std::cerr << "rumowana: " << error << "\n" << rumowana::usageText();
        return 2;
    }
    if (options->help) {
        std::cout << rumowana::usageText();
        return 0;
    }
    return rumowana::runPlayer(*options, std::cin, std::cout, std::cerr, isatty(STDIN_FILENO) != 0);
}
