#include "family_header.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "c_literal.h"
#include "c_qualifier.h"
#include "c_names.h"
#include "header_comment.h"
#include "header_values.h"
#include "integer_type.h"
#include "number_text.h"
#include "shell_quote.h"
#include "version.h"

namespace tesmora {
namespace {

std::vector<std::string> TakenNames(const std::string& name) {
    return {name, name + "_LENGTH", name + "_TOP", name + "_COUNT", name + "_USIN_V",
            name + "_INDEX_PERMILLE"};
}

std::size_t ItemWidth(const FamilyHeaderPlan& plan) {
    const bool hex = plan.tables.front().options.hexadecimal;
    return std::max(IntegerLiteral(plan.min, *plan.type, hex).size(),
                    IntegerLiteral(plan.max, *plan.type, hex).size());
}

// Collects one table's values as the header's items, each line indented.
class RowWriter : public PulseObserver {
public:
    RowWriter(const HeaderPlan& plan, const IntegerType& type, std::size_t width)
        : plan_(plan), type_(type), width_(width) {}

    void Start(const TableInputs& inputs) override { values_.emplace(plan_.options, inputs); }
    void Pulse(std::int16_t i, double seconds, std::int16_t width) override {
        const HeaderOptions& o = plan_.options;
        const std::string literal = IntegerLiteral(values_->Of(seconds, width).value, type_, o.hexadecimal);
        text_ += (i - 1) % o.perLine == 0 ? "        " : " ";
        text_.append(width_ - std::min(width_, literal.size()), ' ');
        text_ += literal;
        if (i != plan_.inputs.pulses) text_ += ',';
        if (i % o.perLine == 0 || i == plan_.inputs.pulses) text_ += '\n';
    }
    std::string Take() { return std::move(text_); }

private:
    const HeaderPlan& plan_;
    const IntegerType& type_;
    std::size_t width_;
    std::optional<HeaderValues> values_;
    std::string text_;
};

double Permille(const TableInputs& in) {
    return std::nearbyint(1000.0 * in.usin / in.udc) + 0.0;
}

std::string FileNameOf(const std::string& fileName) { return ShellQuote(fileName); }

}  // namespace

FamilyHeaderPlan PlanFamilyHeader(std::vector<HeaderPlan> tables,
                                  std::vector<std::string> familyArguments) {
    FamilyHeaderPlan plan;
    plan.tables = std::move(tables);
    plan.familyArguments = std::move(familyArguments);
    const HeaderPlan& first = plan.tables.front();
    plan.min = first.min;
    plan.max = first.max;
    for (const HeaderPlan& t : plan.tables) {
        plan.min = std::min(plan.min, t.min);
        plan.max = std::max(plan.max, t.max);
        for (const std::string& w : t.warnings) {
            if (std::find(plan.warnings.begin(), plan.warnings.end(), w) == plan.warnings.end()) {
                plan.warnings.push_back(w);
            }
        }
    }
    if (first.options.type != "auto") {
        plan.type = first.type;  // each table was checked against it
    } else {
        plan.type = SmallestIntegerType(plan.min, plan.max);
        if (!plan.type) {
            throw HeaderError("the tables' values " + NumberText(plan.min) + " to " +
                              NumberText(plan.max) + " do not fit in one type");
        }
    }
    return plan;
}

std::string FamilyHeaderHead(const FamilyHeaderPlan& plan, const std::string& fileName) {
    const HeaderPlan& first = plan.tables.front();
    const HeaderOptions& o = first.options;
    const TableInputs& in = first.inputs;
    const HeaderValues values(o, in);
    const std::string count = std::to_string(plan.tables.size());
    std::string c = "/*\n";
    auto line = [&c](const std::string& text) { c += text.empty() ? " *\n" : " * " + text + "\n"; };
    // The command that makes this header again: a single table's, with the family.
    std::vector<std::string> arguments = ReproducingArguments(first);
    arguments.insert(arguments.begin() + 4, plan.familyArguments.begin(), plan.familyArguments.end());
    line(FileNameOf(fileName) + ": " + count + " SPWM pulse-width tables of one half period");
    line("(0-180 degrees), one for each Usin, by the equal-area rule. Made by tesmora-tables " TESMORA_VERSION ";");
    line("do not edit, make it again with");
    line("  " + ShellCommand(arguments));
    line("");
    line("Inputs:   output frequency " + std::to_string(in.frequency) + " Hz, " +
         std::to_string(in.pulses) + " pulses in the half period, Udc " + std::to_string(in.udc) + " V");
    line("Rows:     row k of " + o.name + " is made with Usin " + o.name + "_USIN_V[k] V;");
    line("          " + o.name + "_INDEX_PERMILLE[k] is 1000 * Usin / Udc, rounded");
    if (values.Timer()) {
        line("Values:   timer counts at " + NumberText(o.timerClockHz) + " Hz, prescaler " +
             NumberText(o.prescaler) + (o.centerAligned ? ", centre-aligned" : ", edge-aligned") + ", " +
             o.name + "_TOP = " + NumberText(values.Top()));
    } else {
        line("Values:   pulse widths in microseconds, rounded to the nearest, ties to even");
    }
    int capped = 0;
    int zeroed = 0;
    for (const HeaderPlan& t : plan.tables) {
        capped += t.capped;
        zeroed += t.zeroed;
    }
    if (o.maxDuty > 0) {
        line("Limit:    --max-duty " + NumberText(o.maxDuty) + ": " + std::to_string(capped) +
             " values cut down in all the rows");
    }
    if (o.minPulseUs > 0) {
        line("Limit:    --min-pulse " + NumberText(o.minPulseUs) + " us: " + std::to_string(zeroed) +
             " values made 0 in all the rows");
    }
    line("Array:    " + std::string(plan.type->name) +
         (o.type == "auto" ? " (auto: the smallest type that holds every value)" : "") + ", values " +
         NumberText(plan.min) + " to " + NumberText(plan.max));
    c += " */\n";

    const std::string guard = IncludeGuard(fileName, o.name, TakenNames(o.name));
    c += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n";
    if (NamesProgmem(o.qualifier)) c += "#include <avr/pgmspace.h>\n";
    c += "\n#define " + o.name + "_COUNT " + count + "\n";
    c += "#define " + o.name + "_LENGTH " + std::to_string(in.pulses) + "\n";
    if (values.Timer()) c += "#define " + o.name + "_TOP " + UnsignedLiteral(values.Top()) + "\n";
    c += "\n";
    const std::string qualifier = o.qualifier.empty() ? "" : o.qualifier + " ";
    const IntegerType& int16 = *FindIntegerType("int16_t");
    const IntegerType& int32 = *FindIntegerType("int32_t");
    c += qualifier + "int16_t " + o.name + "_USIN_V[" + o.name + "_COUNT] = {";
    for (std::size_t k = 0; k < plan.tables.size(); ++k) {
        c += (k % 10 == 0 ? "\n    " : " ") + IntegerLiteral(plan.tables[k].inputs.usin, int16, false) +
             (k + 1 < plan.tables.size() ? "," : "");
    }
    c += "\n};\n";
    c += qualifier + "int32_t " + o.name + "_INDEX_PERMILLE[" + o.name + "_COUNT] = {";
    for (std::size_t k = 0; k < plan.tables.size(); ++k) {
        c += (k % 10 == 0 ? "\n    " : " ") + IntegerLiteral(Permille(plan.tables[k].inputs), int32, false) +
             (k + 1 < plan.tables.size() ? "," : "");
    }
    c += "\n};\n\n";
    c += qualifier + std::string(plan.type->name) + " " + o.name + "[" + o.name + "_COUNT][" + o.name +
         "_LENGTH] = {\n";
    return c;
}

std::string FamilyHeaderRow(const FamilyHeaderPlan& plan, std::size_t k) {
    const HeaderPlan& t = plan.tables[k];
    RowWriter writer(t, *plan.type, ItemWidth(plan));
    ComputePulses(t.texts[0], t.texts[1], t.texts[2], t.texts[3], writer);
    return "    {  /* Usin " + std::to_string(t.inputs.usin) + " V */\n" + writer.Take() + "    }" +
           (k + 1 < plan.tables.size() ? ",\n" : "\n");
}

std::string FamilyHeaderTail(const FamilyHeaderPlan& plan, const std::string& fileName) {
    const std::string guard = IncludeGuard(fileName, plan.tables.front().options.name, TakenNames(plan.tables.front().options.name));
    return "};\n\n#endif /* " + guard + " */\n";
}

}  // namespace tesmora
