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
// text is built in memory (it is small) and becomes a file only on Prepare,
// after a run that went through, and takes its place on Commit; a run that
// fails before leaves whatever was there.
class HeaderWriter : public PulseObserver {
public:
    HeaderWriter(HeaderPlan plan, std::filesystem::path path);

    // Raises before the run what Prepare would raise for want of a place.
    void Check() { file_.Check(); }
    // Makes everything before the first item.
    void Start(const TableInputs& inputs) override;
    void Pulse(std::int16_t i, double seconds, std::int16_t width) override;
    // Only timer counts are made from the unrounded width.
    bool UsesSeconds() const override { return plan_.options.TimerCounts(); }
    // Closes the array and gives the whole header, once, after the run.
    std::string Finish();
    // Finish, written under a temporary name.
    // Raises a file-error RunError when that fails.
    void Prepare();
    // Puts the prepared file in its place; raises as Prepare does.
    void Commit();

private:
    HeaderPlan plan_;
    std::filesystem::path path_;
    ReplacingFile file_;
    std::string text_;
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
    // The low side's table of a target that has one (NAME_LOW).
    std::string low_;
    int lowColumn_ = 0;
};

}  // namespace tesmora
