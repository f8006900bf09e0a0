#include "generate_tables.h"

#include "leading_number.h"
#include "pulse_width.h"
#include "table_files.h"
#include "to_int16.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace tesmora {

TableInputs ConvertInputs(std::string_view frequencyText, std::string_view divisionsText,
                          std::string_view udcText, std::string_view usinText) {
    TableInputs in;
    in.frequency = ToInt16(LeadingNumber(frequencyText));
    in.pulses = ToInt16(LeadingNumber(divisionsText));
    in.udc = ToInt16(LeadingNumber(udcText));
    in.usin = ToInt16(LeadingNumber(usinText));
    return in;
}

namespace {

// Runs each(i, seconds) for the pulses i = 1 ... n in order, and before(i)
// ahead of working out pulse i. The widths are computed some at a time,
// which lets the cosines overlap; what each pulse leads to still happens in
// pulse order, and a failure at pulse i comes after before(i).
template <typename Before, typename Each>
void ForEachPulse(const PulseWidths& widths, std::int16_t n, Before before, Each each) {
    std::array<double, 256> block;
    std::size_t filled = 0;
    std::size_t next = 0;
    // Stops on i == N before incrementing, so N = 32767 never wraps.
    for (std::int16_t i = 1;; ++i) {
        before(i);
        if (next == filled) {
            filled = std::min<std::size_t>(block.size(), static_cast<std::size_t>(n - i + 1));
            widths.SecondsFrom(i, std::span(block.data(), filled));
            next = 0;
        }
        each(i, block[next++]);
        if (i == n) break;
    }
}

}  // namespace

void GenerateTables(std::string_view frequencyText, std::string_view divisionsText,
                    std::string_view udcText, std::string_view usinText,
                    const std::filesystem::path& directory, PulseObserver* observer,
                    bool* unlocked) {
    // All four are converted before any file is touched, so an overflow
    // leaves the files of an earlier run as they were.
    const TableInputs in = ConvertInputs(frequencyText, divisionsText, udcText, usinText);
    if (observer) observer->Start(in);

    TableFiles files(directory);
    files.Open(in.pulses);
    if (unlocked) *unlocked = files.unlocked();
    if (in.pulses >= 1) {
        const PulseWidths widths(in.pulses, in.frequency, in.udc, in.usin);
        ForEachPulse(
            widths, in.pulses,
            // The row starts before the width is computed: a run that fails
            // at its first pulse leaves the line end after the header.
            [&](std::int16_t) { files.StartItem(); },
            [&](std::int16_t i, double seconds) {
                const std::int16_t width = ToInt16(seconds * 1000000.0);
                if (observer) observer->Pulse(i, seconds, width);
                files.Append(width, i == in.pulses);
            });
    }
    files.Finish();
}

void ComputePulses(std::string_view frequencyText, std::string_view divisionsText,
                   std::string_view udcText, std::string_view usinText,
                   PulseObserver& observer) {
    const TableInputs in = ConvertInputs(frequencyText, divisionsText, udcText, usinText);
    observer.Start(in);
    if (in.pulses < 1) return;
    const PulseWidths widths(in.pulses, in.frequency, in.udc, in.usin);
    ForEachPulse(
        widths, in.pulses, [](std::int16_t) {},
        [&](std::int16_t i, double seconds) {
            observer.Pulse(i, seconds, ToInt16(seconds * 1000000.0));
        });
}

}  // namespace tesmora
