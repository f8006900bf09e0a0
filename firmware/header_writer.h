#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "array_items.h"
#include "generate_tables.h"
#include "header_plan.h"
#include "header_values.h"
#include "pulse_record.h"
#include "replacing_file.h"

namespace tesmora {

// Writes the header of a planned table: UTF-8, LF line ends, an include
// guard from the file name, <stdint.h>, the comment, NAME_LENGTH (and
// NAME_TOP with timer counts) and the array. Its values come either from the
// pulses of a run it observes or, with Recorded, from the plan's pass. The
// text is made after a run that went through, a piece at a time, and
// becomes a file on Prepare, which takes its place on Commit; a run that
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
    // Start and every pulse at once: the values the plan kept, or the
    // record's widths where those are the values. The record is the one
    // given to PlanHeader and is read until Finish.
    void Recorded(const PulseRecord& record);
    // Closes the array and gives the whole header, once, after the run: in
    // pieces of some tens of kilobytes to put, in order, or as one text.
    void Finish(const std::function<void(std::string_view)>& put);
    std::string Finish();
    // Finish, written under a temporary name.
    // Raises a file-error RunError when that fails.
    void Prepare();
    // Puts the prepared file in its place; raises as Prepare does.
    void Commit();

private:
    using Pieces = std::function<void(std::string_view)>;
    template <typename Value>
    void PutArrays(std::span<const Value> values, const Pieces& put);
    template <typename Value>
    void PutItems(std::span<const Value> values, const Pieces& put);

    HeaderPlan plan_;
    std::filesystem::path path_;
    ReplacingFile file_;
    std::string text_;  // the piece being made
    std::optional<HeaderValues> values_;
    std::string guard_;
    ArrayLayout layout_;
    std::vector<double> kept_;  // the array's values, in order
    const std::vector<std::int16_t>* widths_ = nullptr;  // the values, when they are these
};

}  // namespace tesmora
