#include "generate_tables.h"

#include "leading_number.h"
#include "pulse_record.h"
#include "pulse_width.h"
#include "table_bytes.h"
#include "table_files.h"
#include "to_int16.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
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

// Runs each(i, seconds, microseconds) for the pulses i = 1 ... n in order,
// and before(i) ahead of working out pulse i. The widths are computed some
// at a time, which lets the cosines overlap; what each pulse leads to still
// happens in pulse order, and a failure at pulse i comes after before(i).
// With exactSeconds, seconds is the width before rounding and microseconds
// is seconds * 1000000; without, seconds is NaN and microseconds is a value
// that rounds to the same width by the faster route.
template <typename Before, typename Each>
void ForEachPulse(const PulseWidths& widths, std::int16_t n, bool exactSeconds, Before before,
                  Each each) {
    std::array<double, 256> block;
    std::size_t filled = 0;
    std::size_t next = 0;
    constexpr double NoSeconds = std::numeric_limits<double>::quiet_NaN();
    // Stops on i == N before incrementing, so N = 32767 never wraps.
    for (std::int16_t i = 1;; ++i) {
        before(i);
        if (next == filled) {
            filled = std::min<std::size_t>(block.size(), static_cast<std::size_t>(n - i + 1));
            const std::span<double> part(block.data(), filled);
            if (exactSeconds) {
                widths.SecondsFrom(i, part);
            } else {
                widths.RoundableMicrosecondsFrom(i, part);
            }
            next = 0;
        }
        const double value = block[next++];
        if (exactSeconds) {
            each(i, value, value * 1000000.0);
        } else {
            each(i, NoSeconds, value);
        }
        if (i == n) break;
    }
}

// The pulses of a run into a table of either kind (TableFiles, TableText),
// opened before and finished after.
template <typename Table>
void PutPulses(const TableInputs& in, PulseObserver* observer, Table& table) {
    if (in.pulses < 1) return;
    const PulseWidths widths(in.pulses, in.frequency, in.udc, in.usin);
    ForEachPulse(
        widths, in.pulses, observer && observer->UsesSeconds(),
        // The row starts before the width is computed: a run that fails
        // at its first pulse leaves the line end after the header.
        [&](std::int16_t) { table.StartItem(); },
        [&](std::int16_t i, double seconds, double microseconds) {
            const std::int16_t width = ToInt16(microseconds);
            if (observer) observer->Pulse(i, seconds, width);
            table.Append(width, i == in.pulses);
        });
}

template <typename Table>
void PutWidths(const std::vector<std::int16_t>& widths, Table& table) {
    // Read through locals: the items' bytes could alias the vector's own
    // pointers, which would then be read again for every pulse.
    const std::int16_t* const width = widths.data();
    const std::size_t n = widths.size();
    for (std::size_t k = 0; k < n; ++k) {
        table.StartItem();
        table.Append(width[k], k + 1 == n);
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
    PutPulses(in, observer, files);
    files.Finish();
}

void MakeTableBytes(std::string_view frequencyText, std::string_view divisionsText,
                    std::string_view udcText, std::string_view usinText, TableBytes& bytes,
                    PulseObserver* observer) {
    bytes = {};
    const TableInputs in = ConvertInputs(frequencyText, divisionsText, udcText, usinText);
    if (observer) observer->Start(in);
    TableText text(bytes);
    text.Open(in.pulses);
    PutPulses(in, observer, text);
    text.Finish();
}

void WriteTables(const TableInputs& inputs, const std::vector<std::int16_t>& widths,
                 const std::filesystem::path& directory, bool* unlocked) {
    TableFiles files(directory);
    files.Open(inputs.pulses);
    if (unlocked) *unlocked = files.unlocked();
    PutWidths(widths, files);
    files.Finish();
}

TableBytes TableBytesOf(const TableInputs& inputs, const std::vector<std::int16_t>& widths) {
    TableBytes bytes;
    {
        // Made whole once the text is gone.
        TableText text(bytes);
        text.Open(inputs.pulses);
        PutWidths(widths, text);
        text.Finish();
    }
    return bytes;
}

void WriteTableBytes(const TableBytes& bytes, const std::filesystem::path& directory, bool* unlocked) {
    TableFiles files(directory);
    // Told whether the writing then fails or not, as GenerateTables tells it.
    const auto tell = [&] {
        if (unlocked) *unlocked = files.unlocked();
    };
    try {
        files.Write(bytes);
    } catch (...) {
        tell();
        throw;
    }
    tell();
}

void ComputePulses(std::string_view frequencyText, std::string_view divisionsText,
                   std::string_view udcText, std::string_view usinText,
                   PulseObserver& observer, PulseRecord* record) {
    const TableInputs in = ConvertInputs(frequencyText, divisionsText, udcText, usinText);
    observer.Start(in);
    if (record) record->Start(in);
    if (in.pulses < 1) return;
    std::int16_t* const keptWidths = record ? record->WidthPlaces() : nullptr;
    double* const keptSeconds = record ? record->SecondsPlaces() : nullptr;
    const PulseWidths widths(in.pulses, in.frequency, in.udc, in.usin);
    ForEachPulse(
        widths, in.pulses, observer.UsesSeconds() || keptSeconds, [](std::int16_t) {},
        [&, keptWidths, keptSeconds](std::int16_t i, double seconds, double microseconds) {
            const std::int16_t width = ToInt16(microseconds);
            if (keptWidths) keptWidths[i - 1] = width;
            if (keptSeconds) keptSeconds[i - 1] = seconds;
            observer.Pulse(i, seconds, width);
        });
}

}  // namespace tesmora
