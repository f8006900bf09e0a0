/*
 * Builds the report that a person reads, as one UTF-8 string of headings, labelled items and
 * tables, from figures that arrive already computed. ReportText makes one Say for the language and
 * one Lines for the output, then appends section after section in a fixed order. Optional groups
 * such as the timer, the current or the limits are left out whole when the figures lack them.
 * Chinese literals double as lookup keys: Say passes each to InLanguage, so altering a literal
 * here without its entry in the table leaves that piece Chinese in an English report. Lines alone
 * holds the growing text, and Take hands it over at the end.
 */
#include "report_text.h"

#include <cstdio>

#include "fixed_decimals.h"

namespace tesmora {
namespace {

// The report's pieces in its language.
class Say {
public:
    explicit Say(ReportLanguage language) : language_(language) {}
    // The call operator lets the code below wrap a literal as t("…"). A sentence with a number in
    // it is split into pieces around the number, and each piece, with its spaces, is looked up
    // separately.
    std::string operator()(std::string_view chinese) const { return InLanguage(language_, chinese); }
    bool English() const { return language_ == ReportLanguage::English; }

private:
    ReportLanguage language_;
};

// A missing count becomes the same dash that Lines::Item compares with, so that no unit follows
// it. Changing the dash in one place means changing it in the other.
std::string Count(const std::optional<int>& x) { return x ? std::to_string(*x) : "—"; }

// Collects the report line by line; each method that adds text ends it with a line end, so callers
// pass lines without one.
class Lines {
public:
    explicit Lines(const Say& t) : t_(t) {}
    // Takes the text by value because it may change its first letter. Only ASCII a to z is raised,
    // so the first byte of a multi-byte character is never touched.
    void Heading(std::string text) {
        // An English heading may start with a piece that is lower case elsewhere.
        if (t_.English() && !text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
        text_ += text + "\n";
    }
    // The label must already be in the report's language, while the colon and the unit are looked
    // up here. A unit that the caller has already passed through t is looked up a second time, and
    // stays as it is when the table has no such piece.
    void Item(const std::string& label, const std::string& value, const std::string& unit = "") {
        text_ += "  " + label + t_("：") + value;
        const std::string shown = t_(unit);
        // A dash stands alone: "—" with the unit "V" prints no "V", while "3.0000" becomes "3.0000
        // V".
        if (!shown.empty() && value != "—") text_ += " " + shown;
        text_ += "\n";
    }
    void Raw(const std::string& line) { text_ += line + "\n"; }
    // Moves the text out, so it must be the last call on the object.
    std::string Take() { return std::move(text_); }

private:
    // A reference, not a copy: the Say must outlive this object, which ReportText ensures by
    // declaring it first.
    const Say& t_;
    std::string text_;
};

// The last line: which figure to judge the table by, and why.
std::string VerdictLine(const ReportFigures& r, const Say& t) {
    // JudgingFigureOf chooses the number, but the wording below is chosen by r.current alone. The
    // two choices must stay in step, or the sentence would name one figure and show another.
    const JudgingFigure judge = JudgingFigureOf(r);
    const std::string value = judge.value ? Fixed(judge.value, 4) + " %" : "—";
    if (r.current) {
        return t("判断此表看电流 THD（") + value +
               t("）：给出了负载，电机或滤波器中流的是这个电流；电压的 THD 只是脉冲序列本身的。");
    }
    return t("判断此表看 WTHD（") + value +
           t("）：电压接感性负载时电流谐波约按 1/h 减小；电压的 THD 只是脉冲序列本身的，几乎只由 m 决定。");
}

// A compensated table: its solve, then the load's current before and after,
// at the load and at the others it is judged at.
void CompensationLines(Lines& out, const Say& t, const ReportFigures::Compensation& c) {
    out.Heading(t("死区补偿（--compensate-dead-time）"));
    out.Item(t("补偿所按的死区时间"), Fixed(c.deadTimeUs, 4), "µs");
    out.Item(t("求解轮数"), std::to_string(c.passes) + (c.settled ? "" : t("（未收敛）")));
    // The last move is of interest only when the solve stopped before settling; a settled solve
    // leaves the line out.
    if (!c.settled) out.Item(t("最后一轮的最大改变"), Fixed(c.lastMoveNs, 3), "ns");
    out.Item(t("不能完全补偿的时隙"), std::to_string(c.clippedSlots), t("个"));
    // Each against the uncompensated table's V1 without a dead time.
    out.Raw(t("  基波变化，补偿前 → 补偿后（对未补偿的表无死区时）"));
    // Prints one load's change of the fundamental, before and after, on one line. The extra indent
    // sets the loads under the raw line above them.
    auto atLoad = [&](const std::string& which, const ReportFigures::Compensation::AtLoad& a) {
        out.Item("  " + which, Fixed(a.fundamentalChangeBeforeV, 4) + " → " + Fixed(a.fundamentalChangeV, 4), "V");
    };
    atLoad(t("此负载"), c.asked);
    for (const auto& a : c.otherLoads) {
        // Each other load is named by one scale, and the impedance comes first: an impedance scale
        // of 0.5 is shown as the impedance ×0.5, and only a scale of exactly 1 turns to the
        // inductance scale. A load with both scales changed would show just the impedance.
        const bool impedance = a.impedanceScale != 1;
        atLoad((impedance ? t("负载阻抗 ×") + Fixed(a.impedanceScale, 1) : t("负载电感 ×") + Fixed(a.inductanceScale, 1)),
               a);
    }
    out.Raw(t("  负载电流的谐波  补偿前 (A)    补偿后 (A)"));
    for (const auto& h : c.asked.harmonics) {
        char line[96];
        // The strings from Fixed are temporaries that live until the end of this statement, so
        // their c_str() pointers must not be kept for later. snprintf cuts a line that is too long
        // for the buffer instead of writing past it.
        std::snprintf(line, sizeof line, "  %14d  %12s  %12s", h.order, Fixed(h.beforeA, 6).c_str(),
                      Fixed(h.afterA, 6).c_str());
        out.Raw(line);
    }
}

}  // namespace

// A text may open with a short name and a colon. ReportText drops everything up to the first
// colon, so a colon used anywhere else in a text would cost the words before it there.
std::string WarningText(ReportWarning warning, ReportLanguage language) {
    const Say t(language);
    switch (warning) {
    case ReportWarning::Overmodulation: return t("过调制：有脉冲宽于其时隙，按占满时隙计");
    case ReportWarning::NegativeWidths: return t("表中有负脉宽");
    case ReportWarning::ZeroPulses: return t("表中有宽度为零的脉冲");
    case ReportWarning::PulsesShorterThanDeadTime:
        return t("有脉冲短于死区时间，在驱动中会丢失或变形");
    case ReportWarning::LowResolution: return t("分辨率低：不同的脉宽少于 10 种");
    case ReportWarning::GapsShorterThanDeadTime:
        return t("有时隙的关断时间 Ts − w 短于死区时间，在桥臂上会丢失关断脉冲");
    case ReportWarning::FirstOrderDeadTimeBreaks:
        return t("一阶死区模型不适用（有脉冲丢失、间隙到达下一个开关沿或电流停在零），精确稳态的基波变化与之不同；请用 --dead-time-model exact");
    case ReportWarning::TableNotSymmetric:
        return t("表不对称：占空比不按四分之一周期对称，基波有相移并出现偶次谐波");
    }
    // Reached only by a value outside the cases above. With no default in the switch, compilers
    // that check enumerations can point out a warning that has no text.
    return "";
}

// Prints figures as they come; the arithmetic done here is small, such as three times a phase's
// power or a limit less its value. The order of the blocks is the order of the report.
std::string ReportText(const ReportFigures& r, ReportLanguage language) {
    const Say t(language);
    Lines out(t);
    const std::string order = std::to_string(r.highestOrder);
    out.Heading(t("SPWM 脉宽表报告"));
    out.Heading(t("输入"));
    out.Item(t("输出频率"), std::to_string(r.inputs.frequency), "Hz");
    out.Item(t("脉冲个数 N"), std::to_string(r.inputs.pulses));
    out.Item(t("方波幅值Udc"), std::to_string(r.inputs.udc), "V");
    out.Item(t("正弦波幅值Usin"), std::to_string(r.inputs.usin), "V");
    out.Heading(t("调制"));
    const bool threePhase = r.modulation && r.modulation->kind == "three-phase";
    // Only the label depends on the bridge; the number comes ready made. With Udc = 400 and Usin =
    // 160 the three-phase formula gives 0.8 and the other one 0.4.
    out.Item(threePhase ? t("调制比 m = 2Usin/Udc") : t("调制比 m = Usin/Udc"), Fixed(r.modulationIndex, 6));
    out.Item(t("周期 T"), Fixed(r.periodUs, 3), "µs");
    out.Item(t("时隙 Ts = T/2N"), Fixed(r.slotUs, 3), "µs");
    out.Item(t("开关频率 2Nf"), Fixed(r.switchingHz, 0), "Hz");
    if (r.modulation) {
        const ModulationFigures& m = *r.modulation;
        out.Heading(t("调制方式"));
        out.Item(t("桥式 --modulation"), m.kind);
        out.Item(t("参考波 --reference"), m.reference);
        out.Item(t("采样 --sampling"), m.sampling);
        out.Item(t("脉冲位置 --alignment"), m.alignment);
        out.Item(t("以下基波与谐波所指的电压"), m.output);
    }
    // True for each named kind but "unipolar-half", and false when no modulation is given. It
    // switches the labels below from pulse widths to the on-time of leg A, and takes precedence
    // over the timer's heading.
    const bool legs = r.modulation && r.modulation->kind != "unipolar-half";
    // With a header's values the figures below judge those, not the files' microseconds.
    out.Heading(legs       ? t("A 桥臂的导通时间（取整到 µs）")
                : r.timer ? t("脉宽（两个表文件中的 µs；基波、谐波与 THD 判断的是固件中的值，见“定时器”）")
                          : t("脉宽（表中所写）"));
    out.Item(t("最小"), Count(r.widths.minUs), "µs");
    out.Item(t("最大"), Count(r.widths.maxUs), "µs");
    out.Item(t("宽度为零的脉冲"), std::to_string(r.widths.zeroCount), t("个"));
    out.Item(legs ? t("占空比被限幅的时隙") : t("宽于时隙的脉冲"), std::to_string(r.widths.clippedCount), t("个"));
    out.Item(t("最大占空比 |w|/Ts"), Fixed(r.widths.maxDuty, 6));
    out.Item(t("不同的脉宽"), std::to_string(r.widths.distinctCount), t("种"));
    out.Heading(t("面积"));
    out.Item(t("输出的 Σ|w|（按时隙截断）"), Fixed(r.area.tableUs, 3), "µs");
    out.Item(t("要求的 Σ|w|（未截断）"), Fixed(r.area.demandedUs, 3), "µs");
    out.Item(t("取整前 Σ|w|"), Fixed(r.area.unroundedUs, 3), "µs");
    // The area of a half wave of a sine with peak |m| over T/2 is |m|·T/π: for T = 20000 µs and m
    // = 0.8 that is about 5093 µs. For a leg the on-time share is (1+r)/2, so a reference of zero
    // means half the time on.
    out.Item(legs ? t("参考波所求的导通时间 ∫(1+r)/2 dt") : t("正弦波的面积 |m|·T/π"), Fixed(r.area.exactUs, 3), "µs");
    out.Item(t("误差"), Fixed(r.area.errorPercent, 4), "%");
    out.Heading(t("基波"));
    out.Item(t("幅值"), Fixed(r.fundamental.amplitudeV, 4), "V");
    out.Item(t("与 |Usin| 之比"), Fixed(r.fundamental.ratioToUsin, 6));
    out.Item(t("相位"), Fixed(r.fundamental.phaseDeg, 3), "°");
    out.Heading(t("谐波畸变"));
    out.Item(t("脉冲序列本身的 THD（全部谐波，由有效值）"), Fixed(r.thdPercent, 4), "%");
    out.Item(t("THD（至 ") + order + t(" 次）"), Fixed(r.thdBandwidthPercent, 4), "%");
    out.Item(t("WTHD（至 ") + order + t(" 次）"), Fixed(r.wthdPercent, 4), "%");
    out.Heading(t("死区时间"));
    out.Item(t("死区时间"), Fixed(r.deadTimeUs, 3), "µs");
    out.Item(t("短于死区时间的脉冲"), std::to_string(r.shorterPulses), t("个"));
    out.Item(t("关断时间短于死区时间的时隙"), std::to_string(r.shorterGaps), t("个"));
    out.Item(t("死区时间使基波变化"), Fixed(r.deadTimeFundamentalChangeV, 4), "V");
    for (const HarmonicFigure& h : r.deadTimeHarmonics) {
        out.Item(t("死区时间带来的 ") + std::to_string(h.order) + t(" 次谐波"), Fixed(h.amplitudeV, 4), "V");
    }
    if (r.deadTimeSolution) {
        const ReportFigures::DeadTimeSolution& s = *r.deadTimeSolution;
        out.Item(t("死区模型"), s.model == "exact" ? t("精确稳态（exact）") : t("一阶（first-order）"));
        std::string passes = std::to_string(s.passes);
        // A cycle is named in preference to the plain mark for no convergence, so at most one of
        // the two follows the count.
        if (s.cycle) passes += t("（循环）");
        else if (!s.converged) passes += t("（未收敛）");
        out.Item(t("求解轮数"), passes);
        if (!s.converged) out.Item(t("电流与所取电平不符的间隙"), std::to_string(s.unsettledGaps), t("个"));
        out.Item(t("每周期死区间隙"), std::to_string(s.gaps), t("个"));
        out.Item(t("电流方向与基波不同的间隙"), std::to_string(s.againstFundamental), t("个"));
        out.Item(t("电流在其中降到零的间隙"), std::to_string(s.crossingGapsUs.size()), t("个"));
    }
    if (r.compensation) CompensationLines(out, t, *r.compensation);
    if (r.timer) {
        const ReportFigures::Timer& timer = *r.timer;
        out.Heading(t("定时器（按固件中的值计算）"));
        out.Item(t("计数周期"), Fixed(timer.tickNs, 3), "ns");
        out.Item("TOP", Fixed(timer.top, 0));
        out.Item(t("计数方式"), timer.centreAligned ? t("中心对齐") : t("边沿对齐"));
        // An optional value: the line appears only when a prescaler was chosen automatically.
        if (timer.autoPrescaler) out.Item(t("--prescaler auto 选定的预分频"), Fixed(*timer.autoPrescaler, 4));
        out.Item(t("实际开关频率"), Fixed(timer.achievedSwitchingHz, 3), "Hz");
        out.Item(t("实际输出频率"), Fixed(timer.achievedOutputHz, 6), "Hz");
        out.Item(t("取整的最大脉宽误差"), Fixed(timer.largestWidthErrorNs, 3), "ns");
        out.Item(t("取整使基波变化"), Fixed(timer.quantizationChangeV, 4), "V");
        out.Item(t("被 --min-pulse 改变的脉冲"), std::to_string(timer.minPulseChanged), t("个"));
        out.Item(t("被 --max-duty 改变的脉冲"), std::to_string(timer.maxDutyChanged), t("个"));
        out.Item(t("脉宽限制使基波变化"), Fixed(timer.limitsChangeV, 4), "V");
        // Registers and playback effects belong to a named target; without one the section ends
        // with the effect of the width limits.
        if (!timer.target.empty()) {
            out.Item(t("目标定时器"), timer.target);
            for (const auto& [name, value] : timer.registers) out.Item(t("寄存器 ") + name, Fixed(value, 0));
            out.Item(t("定时器无法照原值输出的时隙"), std::to_string(timer.inexactSlots), t("个"));
            out.Item(t("为保死区而缩短的时隙"), std::to_string(timer.deadTimeClippedSlots), t("个"));
            out.Item(t("定时器规则使基波变化"), Fixed(timer.playbackChangeV, 4), "V");
        }
    }
    if (r.current) {
        const ReportFigures::Current& c = *r.current;
        // Six significant digits without trailing zeros suit component values of very different
        // size: 0.01 prints as 0.01 and 0.000001 as 1e-06, where a few fixed decimals would show
        // zero.
        auto shown = [](double x) {
            char text[32];
            std::snprintf(text, sizeof text, "%.6g", x);
            return std::string(text);
        };
        out.Heading(t("负载电流（R ") + shown(c.load.ohms) + t(" Ω，L ") + shown(c.load.henry) + " H" +
                    (c.load.farad > 0 ? t("，C ") + shown(c.load.farad) + " F" : std::string()) + t("）"));
        out.Item(t("基波幅值"), Fixed(c.fundamentalA, 6), "A");
        out.Item(t("基波相位"), Fixed(c.phaseDeg, 3), "°");
        out.Item(t("电流 THD（至 ") + order + t(" 次）"), Fixed(c.thdPercent, 4), "%");
        // The label says how the ripple was found: exactly, or summed from harmonics up to the
        // highest order, which is then named.
        out.Item(c.rippleExact ? t("纹波峰峰值（精确）") : t("纹波峰峰值（由至 ") + order + t(" 次谐波）"),
                 Fixed(c.ripplePeakToPeakA, 6), "A");
        if (threePhase) {
            // The load is one phase's: the bridge feeds three of them.
            out.Item(t("每相基波功率"), Fixed(c.powerW, 4), "W");
            out.Item(t("三相基波功率合计"), Fixed(3 * c.powerW, 4), "W");
        } else {
            out.Item(t("基波功率"), Fixed(c.powerW, 4), "W");
        }
    }
    if (r.limits) {
        const LimitsFigures& l = *r.limits;
        // Any other standard is headed as IEC 61000-3-2 class A, so a further standard needs its
        // own branch here.
        const bool ieee = l.standard == "ieee1547";
        const std::string unit = l.percentOfRated ? "%" : "A";
        out.Heading(std::string(ieee ? t("电网谐波限值（IEEE 1547-2018，额定电流 ") + Fixed(l.ratedCurrentA, 3) + t(" A，占额定电流的 %）")
                                     : t("电网谐波限值（IEC 61000-3-2 A 类，有效值 A）")));
        out.Raw(t("  次数        电流          限值          余量"));
        for (const LimitsFigures::Order& o : l.orders) {
            char line[128];
            // The fourth column is the margin and turns negative above the limit: a limit of 2.3
            // and a value of 2.5 give -0.2. The verdict is taken from o.pass and not worked out
            // again. It stands last without a width because printf counts bytes, and Chinese
            // characters take several each in UTF-8.
            std::snprintf(line, sizeof line, "  %4d  %12s  %12s  %12s  %s", o.order, Fixed(o.value, 4).c_str(),
                          Fixed(o.limit, 4).c_str(), Fixed(o.limit - o.value, 4).c_str(), (o.pass ? t("通过") : t("超限")).c_str());
            out.Raw(line);
        }
        if (l.total) {
            out.Item(t("总额定电流畸变（至 50 次）"), Fixed(*l.total, 4) + " / " + Fixed(l.totalLimit, 1), unit);
        }
        // Warns, ahead of the conclusion, that the computed orders end before the standard's last
        // one, for example at 40 where the limits run to 50.
        if (!l.complete) out.Raw(t("  （谐波只算到 ") + order + t(" 次，未达 ") + std::to_string(l.lastOrder) + t(" 次）"));
        out.Item(t("结论"), l.pass ? t("通过") : t("超限"));
    }
    if (r.switching) {
        const ReportFigures::Switching& w = *r.switching;
        out.Heading(t("开关（一个周期，不计死区）"));
        out.Item(t("A 桥臂开关次数"), std::to_string(w.edgesPerLeg), t("次"));
        out.Item(t("A 桥臂开关损耗指标 Σ|i|（各开关时刻的负载电流）"), Fixed(w.lossIndexA, 3), "A");
        // The reason comes with the figures and is itself a lookup key, so its Chinese wording
        // must match the table for an English report.
        if (!w.noIndexReason.empty()) out.Item(t("无开关损耗指标"), t(w.noIndexReason));
        if (w.legs.size() > 1) {
            std::string edges, indexes;
            for (const ReportFigures::Switching::Leg& x : w.legs) {
                // Joins the legs into one value such as "A 12, B 12, C 12"; the separator is empty
                // for the first leg. The second string is built alongside but shown only when a
                // total over all legs exists.
                edges += (edges.empty() ? "" : ", ") + std::string(1, x.name) + " " + std::to_string(x.edges);
                indexes += (indexes.empty() ? "" : ", ") + std::string(1, x.name) + " " + Fixed(x.lossIndexA, 3);
            }
            out.Item(t("各桥臂开关次数"), edges);
            if (w.lossIndexAllLegsA) {
                out.Item(t("各桥臂 Σ|i|"), indexes, "A");
                out.Item(t("各桥臂合计 Σ|i|"), Fixed(w.lossIndexAllLegsA, 3), "A");
            }
        }
        out.Item(t("各桥臂合计与同采样的 sine 之比"), Fixed(w.relativeToSine, 4));
        out.Item(t("负载电流滞后电压"), Fixed(w.loadAngleDeg, 2), "°");
        if (!w.references.empty()) {
            // The three legs together, as the ratio and the choice count them.
            out.Raw(t("  参考波          各桥臂开关次数  各桥臂 Σ|i| (A)  与 sine 之比"));
            for (const ReportFigures::Switching::Reference& x : w.references) {
                char line[128];
                std::snprintf(line, sizeof line, "  %-16s  %8d  %14s  %12s", x.name.c_str(), x.edgesAllLegs,
                              Fixed(x.lossIndexAllLegsA, 3).c_str(), Fixed(x.relativeToSine, 4).c_str());
                out.Raw(line);
            }
            out.Item(t("在此负载下开关电流最小的参考波"), w.least);
        }
    }
    out.Heading(t("警告"));
    if (r.warnings.empty()) out.Raw(t("  无"));
    for (ReportWarning w : r.warnings) {
        // The code names the warning already: "overmodulation: overmodulation: ..." said it twice.
        std::string text = WarningText(w, language);
        const std::string colon = t("：");
        // "过调制：有脉冲…" keeps only the part after the colon, and the code is put in front instead.
        // The length of the colon is taken from the string because it is several bytes in Chinese
        // and may differ in English. A text without one is kept whole.
        if (const std::size_t at = text.find(colon); at != std::string::npos) text.erase(0, at + colon.size());
        out.Raw("  " + std::string(WarningCode(w)) + colon + text);
    }
    // Shared by the three voltage tables: the phase output, the line-to-line voltage and the pole
    // voltage. The first passes an empty prefix, so its heading begins with the piece that Heading
    // may have to capitalise.
    auto table = [&out, &order, &t](const std::string& what, bool everyOrder,
                                const std::vector<HarmonicFigure>& harmonics) {
        out.Heading(what + (everyOrder ? t("谐波（各次 2 … ") + order + t("，无半波对称）")
                                       : t("谐波（奇次 3 … ") + order + t("，偶次为零）")));
        out.Raw(t("  次数      幅值 (V)    占基波 (%)"));
        for (const HarmonicFigure& h : harmonics) {
            char line[96];
            std::snprintf(line, sizeof line, "  %4d  %12s  %12s", h.order,
                          Fixed(h.amplitudeV, 4).c_str(), Fixed(h.percentOfFundamental, 4).c_str());
            out.Raw(line);
        }
    };
    table("", r.everyOrder, r.harmonics);
    if (r.lineToLine) {
        const VoltageFigures& v = *r.lineToLine;
        out.Heading(t("线电压 V_AB"));
        out.Item(t("基波幅值"), Fixed(v.amplitudeV, 4), "V");
        out.Item(t("相位"), Fixed(v.phaseDeg, 3), "°");
        out.Item(t("THD（全部谐波，由有效值）"), Fixed(v.thdPercent, 4), "%");
        out.Item(t("THD（至 ") + order + t(" 次）"), Fixed(v.thdBandwidthPercent, 4), "%");
        out.Item(t("WTHD（至 ") + order + t(" 次）"), Fixed(v.wthdPercent, 4), "%");
        table(t("线电压 V_AB 的"), v.everyOrder, v.harmonics);
    }
    if (r.pole) {
        const VoltageFigures& v = *r.pole;
        out.Heading(t("A 桥臂对直流中点的电压（±Udc/2）"));
        out.Item(t("基波幅值"), Fixed(v.amplitudeV, 4), "V");
        out.Item(t("相位"), Fixed(v.phaseDeg, 3), "°");
        table(t("桥臂电压的"), v.everyOrder, v.harmonics);
    }
    if (r.current) {
        // The current has the voltage's orders: even ones too without half-wave symmetry.
        out.Heading(t(r.everyOrder ? "电流谐波（各次 2 … " : "电流谐波（奇次 3 … ") + order + t("）"));
        out.Raw(t("  次数      幅值 (A)    占基波 (%)"));
        for (const HarmonicFigure& h : r.current->harmonics) {
            char line[96];
            // HarmonicFigure is the type used for voltages too; here its amplitudeV holds amperes,
            // as the column heading says, and gets six decimals instead of four.
            std::snprintf(line, sizeof line, "  %4d  %12s  %12s", h.order,
                          Fixed(h.amplitudeV, 6).c_str(), Fixed(h.percentOfFundamental, 4).c_str());
            out.Raw(line);
        }
    }
    out.Raw(VerdictLine(r, t));
    return out.Take();
}

}  // namespace tesmora
