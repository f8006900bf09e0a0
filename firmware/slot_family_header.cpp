#include "slot_family_header.h"

#include <algorithm>
#include <cmath>

#include "c_literal.h"
#include "c_names.h"
#include "c_qualifier.h"
#include "header_comment.h"
#include "header_plan.h"
#include "integer_type.h"
#include "number_text.h"
#include "shell_quote.h"
#include "version.h"

namespace tesmora {

std::string SlotFamilyHeaderText(const std::vector<const SlotTableHeader*>& tables,
                                 const std::vector<std::string>& familyArguments,
                                 const std::vector<std::string>& description, const std::string& fileName) {
    const SlotTableHeader& first = *tables.front();
    const SlotTableLayout& layout = first.Layout();
    const HeaderOptions& o = layout.options;
    const TableInputs& in = layout.inputs;
    double min = first.Min();
    double max = first.Max();
    int capped = 0;
    int zeroed = 0;
    for (const SlotTableHeader* t : tables) {
        min = std::min(min, t->Min());
        max = std::max(max, t->Max());
        capped += t->Capped();
        zeroed += t->Zeroed();
    }
    // A fixed type was checked against every table already.
    const IntegerType* type = o.type == "auto" ? SmallestIntegerType(min, max) : &first.Type();
    if (!type) {
        throw HeaderError("the tables' values " + NumberText(min) + " to " + NumberText(max) +
                          " do not fit in one type");
    }
    const std::string count = std::to_string(tables.size());
    const int length = layout.slots * layout.valuesPerSlot;

    HeaderPlan plan;
    plan.options = o;
    plan.texts = layout.texts;
    plan.inputs = in;
    std::vector<std::string> command = ReproducingArguments(plan);
    command.insert(command.begin() + 4, familyArguments.begin(), familyArguments.end());
    command.insert(command.begin() + 4, layout.arguments.begin(), layout.arguments.end());
    std::string c = "/*\n";
    auto line = [&c](const std::string& text) { c += text.empty() ? " *\n" : " * " + text + "\n"; };
    const int legs = layout.legs;
    line(ShellQuote(fileName) + ": " + count + " SPWM tables of " +
         (legs > 1 ? std::to_string(legs) + " legs" : std::string("one leg")) + " over one period, " +
         std::to_string(layout.slots) + " slots, one for each Usin.");
    line("Made by tesmora-tables " TESMORA_VERSION "; do not edit, make it again with");
    line("  " + ShellCommand(command));
    line("");
    line("Inputs:   output frequency " + std::to_string(in.frequency) + " Hz, " + std::to_string(in.pulses) +
         " pulses in the half period, Udc " + std::to_string(in.udc) + " V");
    line("Rows:     row k of " + o.name + " is made with Usin " + o.name + "_USIN_V[k] V;");
    line("          " + o.name + "_INDEX_PERMILLE[k] is 1000 * Usin / Udc, rounded");
    for (const std::string& d : description) line(d);
    if (first.TimerCounts()) {
        line("Values:   timer counts at " + NumberText(o.timerClockHz) + " Hz, prescaler " +
             NumberText(o.prescaler) + (o.centerAligned ? ", centre-aligned" : ", edge-aligned") + ", " +
             o.name + "_TOP = " + NumberText(first.Top()) + " (" + NumberText(first.ExactTop()) +
             " before rounding)");
    } else {
        line(layout.valuesPerSlot == 2 ? "Values:   on-time of each half of the slot in microseconds, rounded, ties to even"
                                     : "Values:   on-time in microseconds, rounded to the nearest, ties to even");
        line("Slot:     " + NumberText(layout.slotSeconds * 1e6) + " us");
    }
    if (o.maxDuty > 0) {
        line("Limit:    --max-duty " + NumberText(o.maxDuty) + ": at most " + NumberText(first.Cap()) + ", " +
             std::to_string(capped) + " values cut down in all the rows");
    }
    if (o.minPulseUs > 0) {
        line("Limit:    --min-pulse " + NumberText(o.minPulseUs) + " us: " + std::to_string(zeroed) +
             " slots made 0 in all the rows");
    }
    line("Array:    " + std::string(type->name) +
         (o.type == "auto" ? " (auto: the smallest type that holds every value)" : "") + ", values " +
         NumberText(min) + " to " + NumberText(max));
    c += " */\n";

    std::vector<std::string> taken{o.name,          o.name + "_LENGTH", o.name + "_TOP",
                                   o.name + "_SLOTS", o.name + "_VALUES_PER_SLOT", o.name + "_COUNT",
                                   o.name + "_USIN_V", o.name + "_INDEX_PERMILLE"};
    if (legs > 1) taken.push_back(o.name + "_LEGS");
    for (const auto& [suffix, value] : layout.defines) taken.push_back(o.name + "_" + suffix);
    const std::string guard = IncludeGuard(fileName, o.name, taken);
    c += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n";
    if (NamesProgmem(o.qualifier)) c += "#include <avr/pgmspace.h>\n";
    c += "\n#define " + o.name + "_COUNT " + count + "\n";
    c += "#define " + o.name + "_LENGTH " + std::to_string(length) + "\n";
    if (first.TimerCounts()) c += "#define " + o.name + "_TOP " + UnsignedLiteral(first.Top()) + "\n";
    c += "#define " + o.name + "_SLOTS " + std::to_string(layout.slots) + "\n";
    c += "#define " + o.name + "_VALUES_PER_SLOT " + std::to_string(layout.valuesPerSlot) + "\n";
    if (legs > 1) c += "#define " + o.name + "_LEGS " + std::to_string(legs) + "\n";
    for (const auto& [suffix, value] : layout.defines) {
        c += "#define " + o.name + "_" + suffix + " " + std::to_string(value) + "\n";
    }
    c += "\n";
    const std::string qualifier = o.qualifier.empty() ? "" : o.qualifier + " ";
    const IntegerType& int16 = *FindIntegerType("int16_t");
    const IntegerType& int32 = *FindIntegerType("int32_t");
    c += qualifier + "int16_t " + o.name + "_USIN_V[" + o.name + "_COUNT] = {";
    for (std::size_t k = 0; k < tables.size(); ++k) {
        c += (k % 10 == 0 ? "\n    " : " ") + IntegerLiteral(tables[k]->Layout().inputs.usin, int16, false) +
             (k + 1 < tables.size() ? "," : "");
    }
    c += "\n};\n";
    c += qualifier + "int32_t " + o.name + "_INDEX_PERMILLE[" + o.name + "_COUNT] = {";
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const TableInputs& t = tables[k]->Layout().inputs;
        c += (k % 10 == 0 ? "\n    " : " ") + IntegerLiteral(std::nearbyint(1000.0 * t.usin / t.udc) + 0.0, int32, false) +
             (k + 1 < tables.size() ? "," : "");
    }
    c += "\n};\n\n";
    c += qualifier + std::string(type->name) + " " + o.name + "[" + o.name + "_COUNT]" +
         (legs > 1 ? "[" + o.name + "_LEGS]" : std::string()) + "[" + o.name + "_LENGTH] = {\n";
    const std::size_t width = std::max(IntegerLiteral(min, *type, o.hexadecimal).size(),
                                       IntegerLiteral(max, *type, o.hexadecimal).size());
    std::string item;
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const SlotTableHeader& t = *tables[k];
        c += "    {  /* Usin " + std::to_string(t.Layout().inputs.usin) + " V */\n";
        const std::string indent = legs > 1 ? "            " : "        ";
        for (int leg = 0; leg < legs; ++leg) {
            if (legs > 1) c += "        {  /* leg " + std::string(1, static_cast<char>('A' + leg)) + " */\n";
            for (int index = 0; index < length; ++index) {
                const int slot = leg * layout.slots + index / layout.valuesPerSlot;
                const std::string literal =
                    IntegerLiteral(t.Value(slot, index % layout.valuesPerSlot), *type, o.hexadecimal);
                const bool firstOnLine = index % o.perLine == 0;
                const bool last = (index + 1) % o.perLine == 0 || index + 1 == length;
                item.assign(firstOnLine ? indent : " ");
                item.append(width - std::min(width, literal.size()), ' ');
                item += literal;
                if (index + 1 != length) item += ',';
                if (last) item += '\n';
                c += item;
            }
            if (legs > 1) c += std::string("        }") + (leg + 1 < legs ? ",\n" : "\n");
        }
        c += std::string("    }") + (k + 1 < tables.size() ? ",\n" : "\n");
    }
    c += "};\n\n#endif /* " + guard + " */\n";
    return c;
}

}  // namespace tesmora
