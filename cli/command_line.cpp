#include "command_line.h"

namespace tesmora {
namespace {

// "-220", "-.5" and a lone "-" are values, not options.
bool LooksLikeOption(const std::string& argument) {
    if (argument.size() < 2 || argument[0] != '-') return false;
    const char next = argument[1];
    return !((next >= '0' && next <= '9') || next == '.');
}

CommandLine UsageError(std::string message) {
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    result.error = std::move(message);
    return result;
}

}  // namespace

std::string UsageText() {
    return "Usage: tesmora-tables [-C DIR] [FREQUENCY DIVISIONS UDC USIN]\n"
           "Writes the SPWM pulse-width table of one half period into\n"
           "\"SPWM脉宽数组表16进制.txt\" and \"SPWM脉宽数组表10进制.txt\".\n"
           "With no values the defaults 50 200 300 220 are used.\n"
           "\n"
           "  -C, --directory DIR  write the files into DIR (it must exist)\n"
           "  -h, --help           show this help and exit\n"
           "      --version        show the version and exit\n"
           "\n"
           "Exit status: 0 on success, 1 if the run fails, 2 on a usage error.\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    std::vector<std::string> values;
    bool optionsEnded = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        if (optionsEnded || !LooksLikeOption(argument)) {
            values.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            result.action = CommandLine::Action::Help;
            return result;
        } else if (argument == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        } else if (argument == "-C" || argument == "--directory") {
            if (k + 1 == arguments.size()) return UsageError(argument + " needs a directory");
            result.directory = arguments[++k];
        } else if (argument.rfind("--directory=", 0) == 0) {
            result.directory = argument.substr(12);
        } else if (argument.rfind("-C", 0) == 0) {
            result.directory = argument.substr(2);
        } else {
            return UsageError("unknown option " + argument);
        }
    }
    if (values.size() == 4) {
        for (std::size_t k = 0; k < 4; ++k) result.values[k] = values[k];
    } else if (!values.empty()) {
        return UsageError("expected 4 values, got " + std::to_string(values.size()));
    }
    return result;
}

}  // namespace tesmora
