#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"

namespace tesmora {

// How an option takes its value.
enum class OptionValue {
    None,         // --no-files
    Separate,     // --harmonics H or --harmonics=H; -C DIR or -CDIR
    AfterEquals,  // --report[=json]: only after "=", so "--report 50 ..." keeps its
                  // values; without it the first of the choices, "text"
    Action,       // --help, --version: the parser matches them whole and stops
};

// One option: its names, its value, its lines in --help and what it does.
// The help is one of the fields to fill in, so an option comes with its
// help; an empty help puts the option on the line of the one before it
// ("--hex, --dec").
struct Option {
    std::string_view longName;
    char shortName;             // 0: none
    OptionValue value;
    std::string_view valueName;  // in --help: "DIR"; for AfterEquals the choices, "text|json"
    std::string_view help;       // its lines in --help, separated by "\n"
    // Takes the value, returns the problem as the user reads it, empty when
    // the value is good.
    std::function<std::string(CommandLine&, const std::string&)> apply;
};

// A part of --help: its heading (none for the first) and its options.
struct OptionGroup {
    std::string_view heading;  // its lines, separated by "\n"
    std::vector<Option> options;
};

// Every option, in the order --help shows them.
const std::vector<OptionGroup>& OptionTable();

// An option by its name as typed after "--" or "-"; Action options are not
// found (the parser matches them whole). nullptr: none.
const Option* FindLongOption(std::string_view name);
const Option* FindShortOption(char name);
// An Action option by the whole argument, "-h", "--help" or "--version".
const Option* FindActionOption(std::string_view argument);

}  // namespace tesmora
