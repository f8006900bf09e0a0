#pragma once

#include <optional>
#include <string>
#include <vector>

#include "harmonic_elimination.h"
#include "report_language.h"

namespace tesmora {

// The edges of one period as a timer plays them: angles (radians, from the
// period's start) and the level after each, in units of Udc.
struct PlayedEdges {
    std::vector<double> angles;
    std::vector<int> levels;
    double countHz = 0;
    double periodCounts = 0;
};

// What the report tells of a solved set of angles.
struct SheFigures {
    double frequencyHz = 0;
    double udc = 0;
    double usin = 0;
    SheProblem problem;
    int starts = 0;                        // starting points per starting level
    std::vector<SheSolution> solutions;    // in the listed order
    std::size_t chosen = 0;                // the one the table holds
    int highest = 0;                       // the highest order shown and weighed
    std::optional<PlayedEdges> played;     // with a header or a timer clock
    std::vector<std::string> notes;        // a family's branch, for instance
};

// The solutions in the order the report lists them: lowest WTHD first.
void SortByWthd(std::vector<SheSolution>& solutions, int highest);

// The amplitude of each order 0 ... highest of the played edges, in units
// of Udc (0: the mean).
std::vector<double> PlayedAmplitudes(const PlayedEdges& played, int highest);

std::string SheReportText(const SheFigures& figures, ReportLanguage language);
std::string SheReportJson(const SheFigures& figures);
// The chosen solution's period with its angles marked, and its spectrum.
std::string ShePlotSvg(const SheFigures& figures, ReportLanguage language);

}  // namespace tesmora
