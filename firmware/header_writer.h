#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "generate_tables.h"
#include "header_plan.h"
#include "header_values.h"
#include "replacing_file.h"

namespace tesmora {

// Writes the header of a planned table as the run computes its pulses:
// UTF-8, LF line ends, an include guard from the file name, <stdint.h>, the
// comment, NAME_LENGTH (and NAME_TOP with timer counts) and the array. The
// file appears only on Commit, after a run that went through; a run that
// fails leaves whatever was there before.
class HeaderWriter : public PulseObserver {
public:
    HeaderWriter(HeaderPlan plan, std::filesystem::path path);

    // Creates the temporary file and writes everything before the first item.
    void Start(const TableInputs& inputs) override;
    void Pulse(std::int16_t i, double seconds, std::int16_t width) override;
    // Only timer counts are made from the unrounded width.
    bool UsesSeconds() const override { return plan_.options.TimerCounts(); }
    // Closes the array and puts the file in its place. Raises a file-error
    // RunError when that fails.
    void Commit();

private:
    HeaderPlan plan_;
    std::filesystem::path path_;
    ReplacingFile file_;
    std::optional<HeaderValues> values_;
    std::string guard_;
    std::size_t itemWidth_ = 0;  // items are right-aligned to the widest
    void FormatItem(double value, bool last);

    // The last item's text, with its space, padding and comma, and its value.
    struct {
        char bytes[32] = {};
        std::size_t size = 0;
    } item_;
    double itemValue_ = 0;
    bool hasItem_ = false;
    int column_ = 0;  // items already on the current line
};

}  // namespace tesmora
