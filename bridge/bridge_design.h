#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "compensated_table.h"
#include "header_options.h"
#include "legs_report.h"
#include "modulated_leg.h"
#include "modulation_settings.h"
#include "report_figures.h"
#include "report_language.h"
#include "report_settings.h"
#include "slot_family_header.h"
#include "slot_table_header.h"

namespace tesmora {

// Inputs that give no pattern of this kind (no pulse, or an N that three
// phases cannot share). Nothing has been made when it is raised.
class BridgeProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What is asked of one bridge.
struct BridgeRequest {
    ModulationSettings modulation;
    std::array<std::string, 4> texts;  // the four values, as given
    HeaderOptions header;              // a header when header.Wanted()
    bool csv = false;
    bool report = false;               // the figures
    bool plot = false;                 // the figures and the plot's sketch
    int harmonics = 0;
    double deadTimeUs = 0;
    DeadTimeModel deadTimeModel = DeadTimeModel::Exact;
    std::optional<Load> load;          // the current's figures; none: no load
    ReportLanguage language = ReportLanguage::Chinese;  // of the plot's labels
    const ParallelRunner* runner = nullptr;  // the harmonics over the cores; none: one thread
    std::optional<GridLimits> limits = std::nullopt;  // judged on the load's current
    // The table's values moved for the dead time with the load's current
    // (with a dead time and a load; see dead_time_compensation.h).
    bool compensateDeadTime = false;
};

// Everything tesmora-tables makes for a bridge other than the classic
// table (the header, the CSV, the report, the plot) as texts, from the
// inputs alone: it writes nothing, so every front end can put them where it
// wants.
class BridgeDesign {
public:
    // Raises RunError (a value beyond 16 bits, a division by zero),
    // BridgeProblem, or HeaderError (a header that cannot be made as asked).
    explicit BridgeDesign(const BridgeRequest& request);
    BridgeDesign(const BridgeDesign&) = delete;
    BridgeDesign& operator=(const BridgeDesign&) = delete;

    // The header's warnings (for stderr; the header is still made).
    std::vector<std::string> HeaderWarnings() const;
    // A compensated table's warnings (for stderr; the table is still made).
    std::vector<std::string> CompensationWarnings() const;
    // The header for a file of this name (UTF-8); with header.Wanted().
    std::string HeaderText(const std::string& fileName) const;
    std::string Csv() const;
    // With report or plot.
    const ReportFigures& Figures() const { return *figures_; }
    // With plot.
    std::string PlotSvg() const;

private:
    friend class BridgeFamilyHeader;
    BridgeRequest request_;
    TableInputs inputs_;
    std::optional<ModulatedLeg> leg_;
    std::optional<CompensatedTable> compensated_;  // --compensate-dead-time
    std::optional<SlotTableHeader> table_;  // the header's and the CSV's timer counts
    std::optional<ReportFigures> figures_;
    LegsSketch sketch_;
};

// One header for a family of bridges that differ only in Usin, each made
// with its header: row k holds design k's values (see SlotFamilyHeader). A
// table at a time: Add each design in order, then Head, Row for each design
// again in order, and Tail; a design may be gone once it was added or its
// row was made.
class BridgeFamilyHeader {
public:
    void Add(const BridgeDesign& design);
    std::string Head(const std::vector<std::string>& familyArguments, const std::string& fileName) const;
    std::string Row(const BridgeDesign& design, std::size_t k) const;
    std::string Tail(const std::string& fileName) const;

private:
    SlotFamilyHeader family_;
    std::vector<std::string> description_;  // of the first design's pattern
};

// The same header whole.
std::string BridgeFamilyHeaderText(const std::vector<const BridgeDesign*>& designs,
                                   const std::vector<std::string>& familyArguments, const std::string& fileName);

}  // namespace tesmora
