#pragma once

#include <filesystem>
#include <string_view>

namespace tesmora {

// The whole job: reads the frequency (Hz), the number of pulses in the half
// period, Udc and Usin (V) from four texts, then writes both table files.
// The texts are read in that order and each must round to a 16-bit value.
// Raises RunError; on failure the files keep what was written before it.
// The files go into directory; an empty path means the current directory.
void GenerateTables(std::string_view frequencyText, std::string_view divisionsText,
                    std::string_view udcText, std::string_view usinText,
                    const std::filesystem::path& directory = {});

}  // namespace tesmora
