#include "report_figures.h"

namespace tesmora {

std::string_view WarningCode(ReportWarning warning) {
    switch (warning) {
    case ReportWarning::Overmodulation: return "overmodulation";
    case ReportWarning::NegativeWidths: return "negative_widths";
    case ReportWarning::ZeroPulses: return "zero_pulses";
    case ReportWarning::PulsesShorterThanDeadTime: return "pulses_shorter_than_dead_time";
    case ReportWarning::LowResolution: return "low_resolution";
    case ReportWarning::GapsShorterThanDeadTime: return "gaps_shorter_than_dead_time";
    case ReportWarning::TableNotSymmetric: return "table_not_symmetric";
    case ReportWarning::FirstOrderDeadTimeBreaks: return "first_order_dead_time_breaks";
    }
    return "";
}

JudgingFigure JudgingFigureOf(const ReportFigures& figures) {
    if (figures.current) return {"current.thd_percent", figures.current->thdPercent};
    return {"wthd_percent", figures.wthdPercent};
}

}  // namespace tesmora
