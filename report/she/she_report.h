#pragma once

#include <optional>
#include <string>
#include <vector>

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

// One solution as the report lists it.
struct SheListed {
    std::vector<double> angles;     // radians, ascending, in the first quarter
    int startLevel = 1;             // +1 or -1 (two levels), 0 (three)
    double residual = 0;
    double wthdPercent = 0;
    double lineWthdPercent = 0;     // without the triplens, which a three-phase line voltage lacks
    std::vector<double> harmonics;  // b_n over Udc, signed, n = 0 ... highest (0 at even n)
};

// What the report tells of a solved set of angles.
struct SheFigures {
    double frequencyHz = 0;
    double udc = 0;
    double usin = 0;
    double b1 = 0;                         // Usin / Udc
    int angles = 0;                        // K
    int levels = 2;
    std::vector<int> eliminated;
    int starts = 0;                        // starting points per starting level
    std::vector<SheListed> solutions;      // lowest WTHD first
    std::size_t chosen = 0;                // the one the table holds
    int highest = 0;                       // the highest order shown and weighed
    std::optional<PlayedEdges> played;     // with a header or a timer clock
    std::vector<std::string> notes;        // a family's branch, for instance
};

// The amplitude of each order 0 ... highest of the played edges, in units
// of Udc (0: the mean).
std::vector<double> PlayedAmplitudes(const PlayedEdges& played, int highest);

std::string SheReportText(const SheFigures& figures, ReportLanguage language);
std::string SheReportJson(const SheFigures& figures);
// The chosen solution's period with its angles marked, and its spectrum.
std::string ShePlotSvg(const SheFigures& figures, ReportLanguage language);

}  // namespace tesmora
