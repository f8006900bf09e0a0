#include "design_sink.h"

#include "generate_tables.h"
#include "run_error.h"

namespace tesmora {

void DesignSink::Tables(const std::array<std::string, 4>& texts, PulseFanOut& observers) {
    if (!TakesTables()) {
        ComputePulses(texts[0], texts[1], texts[2], texts[3], observers);
        return;
    }
    TableBytes bytes;
    try {
        // Without observers the run takes its faster route to the widths.
        MakeTableBytes(texts[0], texts[1], texts[2], texts[3], bytes, observers.Empty() ? nullptr : &observers);
    } catch (const RunError&) {
        // The files keep what the run made before it failed, as they always
        // have; a file that cannot be written is told instead.
        PutTables(bytes);
        throw;
    }
    PutTables(bytes);
}

void DesignSink::RecordedTables(const PulseRecord& record) {
    if (TakesTables()) PutTables(TableBytesOf(record.Inputs(), record.Widths()));
}

}  // namespace tesmora
