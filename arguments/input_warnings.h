#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "generate_tables.h"
#include "report_language.h"
#include "run_error.h"

namespace tesmora {

// The first `count` of the four value texts where the run takes something
// else than what was typed: a text that does not start with a number (read
// as 0), text after the number (ignored), a number that is not whole
// (rounded). Only texts that convert: one beyond 16 bits stops the run anyway.
std::vector<std::string> ValueTextWarnings(const std::array<std::string, 4>& texts, std::size_t count,
                                           ReportLanguage language);

// The classic table's inputs that cannot give what was meant: Usin above
// Udc over-modulates.
std::vector<std::string> ClassicInputWarnings(const TableInputs& inputs, ReportLanguage language);

// Watches a classic run's widths: when every one is 0 us with a Usin, says why.
class ZeroWidthWatch : public PulseObserver {
public:
    explicit ZeroWidthWatch(ReportLanguage language) : language_(language) {}
    void Start(const TableInputs& inputs) override { inputs_ = inputs; }
    void Pulse(std::int16_t, double, std::int16_t width) override {
        ++pulses_;
        if (width != 0) ++nonZero_;
    }
    bool UsesSeconds() const override { return false; }
    // After the run; empty unless it had pulses and all were 0 us.
    std::string Warning() const;

private:
    ReportLanguage language_;
    TableInputs inputs_;
    long pulses_ = 0;
    long nonZero_ = 0;
};

// A warning line in the language of the classic run's messages.
std::string ClassicWarningLine(const std::string& message, ReportLanguage language);

// A RunError's message in that language (the window's Chinese by default).
std::string RunErrorText(const RunError& error, ReportLanguage language);

}  // namespace tesmora
