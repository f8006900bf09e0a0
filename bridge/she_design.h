#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "edge_schedule.h"
#include "harmonic_elimination.h"
#include "header_options.h"
#include "report_language.h"
#include "she_report.h"

namespace tesmora {

// Inputs with no solution, or a choice the list does not have (exit 2).
class SheInputsProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SheRequest {
    std::array<std::string, 4> texts;  // the four values, as given
    SheOptions she;
    HeaderOptions header;              // a header when header.Wanted()
    int harmonics = 0;                 // 0: 4N + 1
    // A family's previous table: its solution is followed along its branch
    // to this amplitude instead of choosing by WTHD.
    const SheSolution* follow = nullptr;
    double followB1 = 0;
    double followUsin = 0;
};

// Everything tesmora-tables makes for --modulation she, as texts.
class SheDesign {
public:
    explicit SheDesign(const SheRequest& request);

    const SheFigures& Figures() const { return figures_; }
    // Every solution, in the report's order, and the one the table holds.
    const std::vector<SheSolution>& Solutions() const { return solutions_; }
    const SheSolution& Chosen() const { return solutions_[figures_.chosen]; }
    std::string HeaderText(const std::string& fileName) const;

private:
    friend std::string SheFamilyHeaderText(const std::vector<const SheDesign*>& designs, const std::string& fileName);
    std::vector<std::string> Description(bool family) const;

    SheRequest request_;
    std::vector<SheSolution> solutions_;
    SheFigures figures_;
    std::optional<EdgeSchedule> schedule_;
};

// One header for a family that differs only in Usin, each design made with
// its header: row r holds design r's edges.
std::string SheFamilyHeaderText(const std::vector<const SheDesign*>& designs, const std::string& fileName);

// The edges of a whole period of a solution: angles from 0 to 2 pi and the
// level after each.
void SolutionEdges(const SheSolution& s, std::vector<double>& angles, std::vector<int>& levels);

}  // namespace tesmora
