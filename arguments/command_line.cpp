#include "command_line.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "option_combinations.h"
#include "option_table.h"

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

// The edits (insertions, deletions, changes, swaps of neighbours) from a to b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// "; did you mean --dead-time?" for a long option a few edits from a known
// one (--deadtime, --dead_time, --harmonic); empty when none is that close.
// Of two as close, the one --help shows first.
std::string Suggestion(const std::string& shown) {
    if (shown.rfind("--", 0) != 0 || shown.size() < 4) return {};
    std::string spelled = shown.substr(2);
    std::replace(spelled.begin(), spelled.end(), '_', '-');
    std::string_view best;
    std::size_t bestDistance = std::max<std::size_t>(2, spelled.size() / 4) + 1;
    for (const OptionGroup& group : OptionTable()) {
        for (const Option& option : group.options) {
            const std::size_t distance = EditDistance(spelled, option.longName);
            if (distance < bestDistance) {
                best = option.longName;
                bestDistance = distance;
            }
        }
    }
    if (best.empty()) return {};
    return "; did you mean --" + std::string(best) + "?";
}

// The option at arguments[k] and its value, into c; k moves past a value
// that follows as an argument of its own. Returns the problem, if any.
std::string ReadOption(const std::vector<std::string>& arguments, std::size_t& k, CommandLine& c,
                       std::vector<std::string>& given) {
    const std::string& argument = arguments[k];
    const Option* option = nullptr;
    std::optional<std::string> value;  // given in the same argument
    std::string shown = argument;
    if (argument.rfind("--", 0) == 0) {
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        shown = "--" + name;
        if (equals != std::string::npos) value = argument.substr(equals + 1);
        option = FindLongOption(name);
    } else {
        option = FindShortOption(argument[1]);
        if (option && argument.size() > 2) value = argument.substr(2);  // -Cout
    }
    if (option == nullptr) return "unknown option " + argument + Suggestion(shown);
    if (option->value == OptionValue::AfterEquals) {
        const std::string_view choices = option->valueName;
        if (!value) value = std::string(choices.substr(0, choices.find('|')));
    } else if (option->value == OptionValue::None) {
        if (value) return shown + " takes no value";
    } else if (!value) {
        if (k + 1 == arguments.size()) return shown + " needs a value";
        value = arguments[++k];
    }
    const std::string error = option->apply(c, value.value_or(std::string()));
    if (error.empty()) given.emplace_back(option->longName);
    return error;
}

}  // namespace

std::vector<OptionName> OptionNames() {
    std::vector<OptionName> names;
    for (const OptionGroup& group : OptionTable()) {
        for (const Option& option : group.options) {
            if (option.value == OptionValue::Action || option.value == OptionValue::AfterEquals) continue;
            names.push_back({std::string(option.longName), option.shortName, option.value == OptionValue::Separate});
        }
    }
    return names;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    std::vector<std::string> values;
    std::vector<std::string> given;  // long names of the options seen
    bool optionsEnded = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        if (optionsEnded || !LooksLikeOption(argument)) {
            values.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (const Option* action = FindActionOption(argument)) {
            // --help and --version answer whatever follows them.
            action->apply(result, {});
            return result;
        } else if (const std::string error = ReadOption(arguments, k, result, given); !error.empty()) {
            return UsageError(error);
        }
    }
    if (values.size() == 4) {
        for (std::size_t k = 0; k < 4; ++k) result.values[k] = values[k];
    } else if (!values.empty()) {
        return UsageError("expected 4 values, got " + std::to_string(values.size()));
    }
    const std::string error = CheckCombinations(result, given);
    if (!error.empty()) return UsageError(error);
    return result;
}

}  // namespace tesmora
