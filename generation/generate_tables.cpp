#include "generate_tables.h"

#include "leading_number.h"
#include "pulse_width.h"
#include "table_files.h"
#include "to_int16.h"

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

void GenerateTables(std::string_view frequencyText, std::string_view divisionsText,
                    std::string_view udcText, std::string_view usinText,
                    const std::filesystem::path& directory, PulseObserver* observer) {
    // All four are converted before any file is touched, so an overflow
    // leaves the files of an earlier run as they were.
    const TableInputs in = ConvertInputs(frequencyText, divisionsText, udcText, usinText);
    if (observer) observer->Start(in);

    TableFiles files(directory);
    files.Open(in.pulses);
    if (in.pulses >= 1) {
        const PulseWidths widths(in.pulses, in.frequency, in.udc, in.usin);
        // Stops on i == N before incrementing, so N = 32767 never wraps.
        for (std::int16_t i = 1;; ++i) {
            // The row starts before the width is computed: a run that fails
            // at its first pulse leaves the line end after the header.
            files.StartItem();
            const double seconds = widths.Seconds(i);
            const std::int16_t width = ToInt16(seconds * 1000000.0);
            if (observer) observer->Pulse(i, seconds, width);
            files.Append(width, i == in.pulses);
            if (i == in.pulses) break;
        }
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
    for (std::int16_t i = 1;; ++i) {
        const double seconds = widths.Seconds(i);
        observer.Pulse(i, seconds, ToInt16(seconds * 1000000.0));
        if (i == in.pulses) break;
    }
}

}  // namespace tesmora
