#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "header_options.h"
#include "modulation_settings.h"
#include "option_values.h"
#include "report_language.h"
#include "report_settings.h"
#include "she_options.h"
#include "usage_text.h"

namespace tesmora {

// --report and --plot: what the table does to the inverter's output.
struct ReportOptions {
    enum class Format { None, Text, Json };

    Format format = Format::None;  // None: no report on stdout
    int harmonics = 0;             // the highest order shown; 0: the default, 4N + 1
    double deadTimeUs = 0;
    DeadTimeModel deadTimeModel = DeadTimeModel::Exact;  // --dead-time-model, for a bridge
    std::optional<Load> load;      // --load
    std::optional<GridLimits> limits;  // --limits (and --rated-current)
    std::string plotPath;          // empty: no plot
    bool edgeAligned = false;      // the classic report models pulses at the slot's start
    bool showModulation = false;   // a modulation option was given: the report names it
    ReportLanguage language = ReportLanguage::Chinese;  // --lang: of the text report and the plot

    bool Wanted() const { return format != Format::None || !plotPath.empty(); }
};

// What tesmora-tables was asked to do, read from its arguments (UTF-8).
struct CommandLine {
    enum class Action { Generate, Help, Version, UsageError };

    Action action = Action::Generate;
    std::string directory;           // empty: the current directory
    std::array<std::string, 4> values{"50", "200", "300", "220"};  // the window's defaults
    bool writeFiles = true;          // false with --no-files
    ReportOptions report;
    HeaderOptions header;
    // --usin-steps or --usin-list: one table for each of these Usin texts,
    // which replace the fourth value; empty: one table.
    std::vector<std::string> usinFamily;
    std::vector<std::string> familyArguments;  // the option as given, for the header's comment
    ModulationSettings modulation;   // the alignment resolved against the timer
    bool modulationGiven = false;    // any of --modulation, --reference, --sampling, --alignment
    std::string csvPath;             // --csv; empty: none
    bool compensateDeadTime = false;  // --compensate-dead-time: a bridge's table moved for it
    SheOptions she;                  // --modulation she and its options
    std::string error;               // for UsageError
};

// arguments excludes the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// An option as ParseCommandLine reads it, for a front end that must tell an
// option's value from the four values (--report, --help and --version take
// no separate value and are not listed).
struct OptionName {
    std::string longName;
    char shortName;  // 0: none
    bool takesValue;
};
std::vector<OptionName> OptionNames();

}  // namespace tesmora
