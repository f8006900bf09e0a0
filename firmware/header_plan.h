#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "header_options.h"
#include "integer_type.h"
#include "pulse_fan_out.h"
#include "pulse_record.h"
#include "timer_target.h"

namespace tesmora {

// A header that cannot be made as asked (a type too small for a value, a
// table without pulses). Nothing has been written when it is raised.
class HeaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a first pass over the pulses found out before anything is written.
struct HeaderPlan {
    HeaderOptions options;
    std::array<std::string, 4> texts;  // as given, for the comment
    TableInputs inputs;
    const IntegerType* type = nullptr;  // the array's type, auto resolved
    double min = 0;  // of the header's values
    double max = 0;
    int capped = 0;  // pulses changed by --max-duty
    int zeroed = 0;  // pulses changed by --min-pulse
    int deadTimeClipped = 0;  // pulses shortened or dropped to keep the dead time
    std::vector<std::string> warnings;  // for stderr; the header is still made
    // With a record: the array's values in order, unless they are the
    // record's widths as they are; otherwise empty.
    std::vector<double> values;
};

// The one line that says how many slots' pulses the dead time shortened.
std::string DeadTimeClippedLine(const TargetTimer& target, int slots);

// Computes every pulse once without writing anything: resolves the type,
// checks that every value fits in it and collects the warnings. Raises
// HeaderError, or the run's own RunError when the run fails. alongside, if
// given, sees the same pulses (the report), and record, if given, keeps
// them (for the files) while the plan keeps their values (for the
// header), so the run needs no second pass.
HeaderPlan PlanHeader(const HeaderOptions& options, const std::array<std::string, 4>& texts,
                      const PulseFanOut* alongside = nullptr, PulseRecord* record = nullptr);

}  // namespace tesmora
