#include "generate_tables.h"

#include <cstdint>

#include "leading_number.h"
#include "pulse_width.h"
#include "table_files.h"
#include "to_int16.h"

namespace tesmora {

void GenerateTables(std::string_view frequencyText, std::string_view divisionsText,
                    std::string_view udcText, std::string_view usinText,
                    const std::filesystem::path& directory) {
    // All four are converted before any file is touched, so an overflow
    // leaves the files of an earlier run as they were.
    const std::int16_t f = ToInt16(LeadingNumber(frequencyText));
    const std::int16_t n = ToInt16(LeadingNumber(divisionsText));
    const std::int16_t udc = ToInt16(LeadingNumber(udcText));
    const std::int16_t usin = ToInt16(LeadingNumber(usinText));

    TableFiles files(directory);
    files.Open(n);
    if (n >= 1) {
        // Stops on i == n before incrementing, so n = 32767 never wraps.
        for (std::int16_t i = 1;; ++i) {
            files.StartItem();
            const std::int16_t width = PulseWidth(i, n, f, udc, usin);
            files.Append(width, i == n);
            if (i == n) break;
        }
    }
    files.Finish();
}

}  // namespace tesmora
