#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tesmora {

struct TableBytes;  // table_bytes.h

// The four values of a run, as converted from the texts.
struct TableInputs {
    std::int16_t frequency = 0;  // Hz
    std::int16_t pulses = 0;     // N, the divisions of 0-180 degrees
    std::int16_t udc = 0;        // V
    std::int16_t usin = 0;       // V
};

class PulseRecord;

// Sees every pulse of a run as it is computed, for whatever is made from the
// table besides the two files. The run keeps no list of widths, and neither
// need an observer.
class PulseObserver {
public:
    virtual ~PulseObserver() = default;
    // Once the four values are converted, before the first pulse.
    virtual void Start(const TableInputs& inputs) = 0;
    // Pulse i (1 ... N): its width in seconds before rounding, and the
    // rounded microseconds that the files hold. seconds is NaN for an
    // observer whose UsesSeconds says false.
    virtual void Pulse(std::int16_t i, double seconds, std::int16_t width) = 0;
    // Whether Pulse reads seconds. A run whose observers only read the
    // rounded width takes a faster route to the same widths.
    virtual bool UsesSeconds() const { return true; }
};

// The frequency (Hz), the number of pulses in the half period, Udc and Usin
// (V) read from four texts, in that order. Raises an overflow RunError for
// the first text that does not round to a 16-bit value.
TableInputs ConvertInputs(std::string_view frequencyText, std::string_view divisionsText,
                          std::string_view udcText, std::string_view usinText);

// The whole job: converts the four texts, then writes both table files.
// Raises RunError; on failure the files keep what was written before it.
// The files go into directory; an empty path means the current directory.
// An observer, if given, sees the inputs and every pulse. unlocked, if
// given, is set once both files are open when the file system took no lock
// for them (the run goes on, as it did before there were locks).
void GenerateTables(std::string_view frequencyText, std::string_view divisionsText,
                    std::string_view udcText, std::string_view usinText,
                    const std::filesystem::path& directory = {},
                    PulseObserver* observer = nullptr, bool* unlocked = nullptr);

// The two files of a run whose pulses were computed before (a PulseRecord
// of the same inputs), byte for byte as GenerateTables writes them, with
// the same file errors; unlocked as there.
void WriteTables(const TableInputs& inputs, const std::vector<std::int16_t>& widths,
                 const std::filesystem::path& directory = {}, bool* unlocked = nullptr);

// The bytes of both files in memory, byte for byte as GenerateTables writes
// them, for a front end that writes them itself (WriteTableBytes). Raises
// the same RunErrors, file errors apart; one raised after the inputs are
// converted leaves in bytes what GenerateTables would have left in the
// files (the header and the pulses before the failure), and one raised
// before leaves bytes empty (not Started).
void MakeTableBytes(std::string_view frequencyText, std::string_view divisionsText,
                    std::string_view udcText, std::string_view usinText, TableBytes& bytes,
                    PulseObserver* observer = nullptr);

// The same from a PulseRecord's pulses, as WriteTables writes them.
TableBytes TableBytesOf(const TableInputs& inputs, const std::vector<std::int16_t>& widths);

// Writes bytes made above into the two files in directory as GenerateTables
// writes its files, with the same file errors: both opened and locked before
// either is emptied, the hexadecimal file first. Bytes that are not Started
// touch no file. unlocked as for GenerateTables.
void WriteTableBytes(const TableBytes& bytes, const std::filesystem::path& directory = {},
                     bool* unlocked = nullptr);

// The same run without the files: every pulse goes to the observer only,
// and is kept in record, if given, without a call through the observers.
// Raises the same RunErrors as GenerateTables, file errors apart.
void ComputePulses(std::string_view frequencyText, std::string_view divisionsText,
                   std::string_view udcText, std::string_view usinText,
                   PulseObserver& observer, PulseRecord* record = nullptr);

}  // namespace tesmora
