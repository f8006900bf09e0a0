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

void SlotFamilyHeader::Add(const SlotTableHeader& table) {
    if (count_ == 0) {
        layout_ = table.Layout();
        layout_.seconds = nullptr;  // it may lead into the table, which goes before the rows
        firstType_ = &table.Type();
        timerCounts_ = table.TimerCounts();
        top_ = table.Top();
        exactTop_ = table.ExactTop();
        cap_ = table.Cap();
        min_ = table.Min();
        max_ = table.Max();
    }
    ++count_;
    min_ = std::min(min_, table.Min());
    max_ = std::max(max_, table.Max());
    capped_ += table.Capped();
    zeroed_ += table.Zeroed();
    const TableInputs& in = table.Layout().inputs;
    usin_.push_back(in.usin);
    permille_.push_back(std::nearbyint(1000.0 * in.usin / in.udc) + 0.0);
}

const IntegerType& SlotFamilyHeader::Type() const {
    // A fixed type was checked against every table already.
    const IntegerType* type = layout_.options.type == "auto" ? SmallestIntegerType(min_, max_) : firstType_;
    if (!type) {
        throw HeaderError("the tables' values " + NumberText(min_) + " to " + NumberText(max_) +
                          " do not fit in one type");
    }
    return *type;
}

std::string SlotFamilyHeader::Guard(const std::string& fileName) const {
    const HeaderOptions& o = layout_.options;
    std::vector<std::string> taken{o.name,          o.name + "_LENGTH", o.name + "_TOP",
                                   o.name + "_SLOTS", o.name + "_VALUES_PER_SLOT", o.name + "_COUNT",
                                   o.name + "_USIN_V", o.name + "_INDEX_PERMILLE"};
    if (layout_.legs > 1) taken.push_back(o.name + "_LEGS");
    for (const auto& [suffix, value] : layout_.defines) taken.push_back(o.name + "_" + suffix);
    return IncludeGuard(fileName, o.name, taken);
}

std::string SlotFamilyHeader::Head(const std::vector<std::string>& familyArguments,
                                   const std::vector<std::string>& description,
                                   const std::string& fileName) const {
    const SlotTableLayout& layout = layout_;
    const HeaderOptions& o = layout.options;
    const TableInputs& in = layout.inputs;
    const IntegerType* type = &Type();
    const std::string count = std::to_string(count_);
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
    if (timerCounts_) {
        line("Values:   timer counts at " + NumberText(o.timerClockHz) + " Hz, prescaler " +
             NumberText(o.prescaler) + (o.centerAligned ? ", centre-aligned" : ", edge-aligned") + ", " +
             o.name + "_TOP = " + NumberText(top_) + " (" + NumberText(exactTop_) + " before rounding)");
    } else {
        line(layout.valuesPerSlot == 2 ? "Values:   on-time of each half of the slot in microseconds, rounded, ties to even"
                                     : "Values:   on-time in microseconds, rounded to the nearest, ties to even");
        line("Slot:     " + NumberText(layout.slotSeconds * 1e6) + " us");
    }
    if (o.maxDuty > 0) {
        line("Limit:    --max-duty " + NumberText(o.maxDuty) + ": at most " + NumberText(cap_) + ", " +
             std::to_string(capped_) + " values cut down in all the rows");
    }
    if (o.minPulseUs > 0) {
        line("Limit:    --min-pulse " + NumberText(o.minPulseUs) + " us: " + std::to_string(zeroed_) +
             " slots made 0 in all the rows");
    }
    line("Array:    " + std::string(type->name) +
         (o.type == "auto" ? " (auto: the smallest type that holds every value)" : "") + ", values " +
         NumberText(min_) + " to " + NumberText(max_));
    c += " */\n";

    const std::string guard = Guard(fileName);
    c += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n";
    if (NamesProgmem(o.qualifier)) c += "#include <avr/pgmspace.h>\n";
    c += "\n#define " + o.name + "_COUNT " + count + "\n";
    c += "#define " + o.name + "_LENGTH " + std::to_string(length) + "\n";
    if (timerCounts_) c += "#define " + o.name + "_TOP " + UnsignedLiteral(top_) + "\n";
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
    for (std::size_t k = 0; k < count_; ++k) {
        c += (k % 10 == 0 ? "\n    " : " ") + IntegerLiteral(usin_[k], int16, false) + (k + 1 < count_ ? "," : "");
    }
    c += "\n};\n";
    c += qualifier + "int32_t " + o.name + "_INDEX_PERMILLE[" + o.name + "_COUNT] = {";
    for (std::size_t k = 0; k < count_; ++k) {
        c += (k % 10 == 0 ? "\n    " : " ") + IntegerLiteral(permille_[k], int32, false) + (k + 1 < count_ ? "," : "");
    }
    c += "\n};\n\n";
    c += qualifier + std::string(type->name) + " " + o.name + "[" + o.name + "_COUNT]" +
         (legs > 1 ? "[" + o.name + "_LEGS]" : std::string()) + "[" + o.name + "_LENGTH] = {\n";
    return c;
}

std::string SlotFamilyHeader::Row(const SlotTableHeader& t, std::size_t k) const {
    const SlotTableLayout& layout = layout_;
    const HeaderOptions& o = layout.options;
    const IntegerType& type = Type();
    const int length = layout.slots * layout.valuesPerSlot;
    const std::size_t width = std::max(IntegerLiteral(min_, type, o.hexadecimal).size(),
                                       IntegerLiteral(max_, type, o.hexadecimal).size());
    std::string c = "    {  /* Usin " + std::to_string(t.Layout().inputs.usin) + " V */\n";
    std::string item;
    // With a table for each leg, a row of legs for each Usin.
    const int legs = layout.legs;
    const std::string indent = legs > 1 ? "            " : "        ";
    for (int leg = 0; leg < legs; ++leg) {
        if (legs > 1) c += "        {  /* leg " + std::string(1, static_cast<char>('A' + leg)) + " */\n";
        for (int index = 0; index < length; ++index) {
            const int slot = leg * layout.slots + index / layout.valuesPerSlot;
            const std::string literal = IntegerLiteral(t.Value(slot, index % layout.valuesPerSlot), type, o.hexadecimal);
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
    c += std::string("    }") + (k + 1 < count_ ? ",\n" : "\n");
    return c;
}

std::string SlotFamilyHeader::Tail(const std::string& fileName) const {
    return "};\n\n#endif /* " + Guard(fileName) + " */\n";
}

std::string SlotFamilyHeaderText(const std::vector<const SlotTableHeader*>& tables,
                                 const std::vector<std::string>& familyArguments,
                                 const std::vector<std::string>& description, const std::string& fileName) {
    SlotFamilyHeader family;
    for (const SlotTableHeader* t : tables) family.Add(*t);
    std::string c = family.Head(familyArguments, description, fileName);
    for (std::size_t k = 0; k < tables.size(); ++k) c += family.Row(*tables[k], k);
    return c + family.Tail(fileName);
}

}  // namespace tesmora
