/*
 * Builds the help text from the option table, so that a new table entry shows up without a change
 * here. UsageText sets a fixed introduction and the exit statuses around the groups, and GroupHelp
 * renders each group: Head makes the left part of an entry, and Entry sets the help beside it.
 */
#include "usage_text.h"

#include <string_view>

#include "option_table.h"

namespace tesmora {
namespace {

// The column where an option's help begins; a longer head takes two spaces.
constexpr std::size_t HelpColumn = 23;

// "  -C, --directory DIR", "      --report[=text|json]".
std::string Head(const Option& option) {
    // The six blanks hold the place of "  -C, ", so long names line up whether or not there is a
    // short one; the letter overwrites places 2 to 4.
    std::string head(6, ' ');
    if (option.shortName != 0) {
        head[2] = '-';
        head[3] = option.shortName;
        head[4] = ',';
    }
    head.append("--").append(option.longName);
    if (option.value == OptionValue::AfterEquals) {
        head.append("[=").append(option.valueName).append("]");
    } else if (!option.valueName.empty()) {
        head.append(" ").append(option.valueName);
    }
    return head;
}

// The help's first line after the head, the others under it at HelpColumn.
std::string Entry(const std::string& head, std::string_view help) {
    std::string text = head;
    // "  -C, --directory DIR" has 21 characters and gets 2 blanks. "      --report[=text|json]"
    // has 26, so its help starts two blanks later, and further lines still go back to HelpColumn.
    text += head.size() < HelpColumn ? std::string(HelpColumn - head.size(), ' ') : "  ";
    std::size_t at = 0;
    while (true) {
        const std::size_t end = help.find('\n', at);
        // On the last line end is npos, and substr cuts the oversized count down to what is left.
        // Empty help still ends the head's line.
        text += help.substr(at, end - at);
        text += '\n';
        if (end == std::string_view::npos) return text;
        text += std::string(HelpColumn, ' ');
        at = end + 1;
    }
}

}  // namespace

std::string GroupHelp(const OptionGroup& group) {
    std::string text;
    if (!group.heading.empty()) text += std::string(group.heading) + "\n";
    const auto& options = group.options;
    for (std::size_t k = 0; k < options.size(); ++k) {
        const Option& option = options[k];
        // The inner loop moves the outer k, so a joined option is not printed again. The option
        // reference stays on the first one, whose help the line shows; those joined add their long
        // name alone.
        std::string head = Head(option);
        // An option without help of its own shares the line of the one before it.
        for (; k + 1 < options.size() && options[k + 1].help.empty(); ++k) {
            head += ", --" + std::string(options[k + 1].longName);
        }
        text += Entry(head, option.help);
    }
    return text;
}

std::string UsageText() {
    std::string text =
        "Usage: tesmora-tables [-C DIR] [OPTIONS] [FREQUENCY DIVISIONS UDC USIN]\n"
        "Writes the SPWM pulse-width table of one half period into\n"
        "\"SPWM脉宽数组表16进制.txt\" and \"SPWM脉宽数组表10进制.txt\".\n"
        "With no values the defaults 50 200 300 220 are used. The values are\n"
        "whole numbers, in this order:\n"
        "  FREQUENCY  the output sine's frequency in Hz (not the switching frequency)\n"
        "  DIVISIONS  the pulses in 0-180 degrees; a slot is 1e6 / (2 FREQUENCY\n"
        "             DIVISIONS) us, and each width is whole microseconds\n"
        "  UDC        the DC supply, the square wave's amplitude, in V\n"
        "  USIN       the sine's amplitude in V, at most UDC\n"
        "Each is the number its text starts with, rounded (a half to the even\n"
        "one); a text read otherwise, a USIN above UDC and a table of zero widths\n"
        "are warned about on stderr (in Chinese, in English with --lang en).\n";
    for (const OptionGroup& group : OptionTable()) text.append("\n").append(GroupHelp(group));
    return text +
           "\n"
           "Exit status: 0 on success, 1 if the run fails, 2 on a usage error or a\n"
           "header that cannot be made as asked (nothing is written then).\n";
}

}  // namespace tesmora
