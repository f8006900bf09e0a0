#pragma once

#include <optional>

#include "flashed_values.h"
#include "header_options.h"
#include "header_values.h"

namespace tesmora {

// The header's values (timer counts or microseconds, with --max-duty and
// --min-pulse) for the report, so that it judges what the firmware plays back.
class FlashedHeaderValues : public FlashedValues {
public:
    explicit FlashedHeaderValues(const HeaderOptions& options) : options_(options) {}

    // Whether any option changes the values from the table's microseconds.
    static bool Asked(const HeaderOptions& options) {
        return options.TimerCounts() || options.minPulseUs > 0 || options.maxDuty > 0;
    }

    void Start(const TableInputs& inputs) override;
    FlashedValue Of(double seconds, std::int16_t width) const override;
    double UnitSeconds() const override;
    double SlotSeconds() const override;
    bool Centred() const override;
    std::optional<FlashedTimer> Timer() const override;
    std::optional<double> DeadTimeSeconds() const override;

private:
    HeaderOptions options_;
    TableInputs inputs_;
    std::optional<HeaderValues> values_;
};

}  // namespace tesmora
