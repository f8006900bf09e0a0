#include "header_writer.h"

#include <algorithm>
#include <cstring>

#include "c_literal.h"
#include "c_qualifier.h"
#include "c_names.h"
#include "header_comment.h"
#include "target_header.h"

namespace tesmora {
namespace {

std::string FileNameUtf8(const std::filesystem::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

HeaderWriter::HeaderWriter(HeaderPlan plan, std::filesystem::path path)
    : plan_(std::move(plan)), path_(std::move(path)), file_(path_) {}

void HeaderWriter::Start(const TableInputs& inputs) {
    const HeaderOptions& o = plan_.options;
    values_.emplace(o, inputs);
    const std::string name = FileNameUtf8(path_);
    guard_ = IncludeGuard(name, o.name, {o.name, o.name + "_LENGTH", o.name + "_TOP"});
    itemWidth_ = std::max(IntegerLiteral(plan_.min, *plan_.type, o.hexadecimal).size(),
                          IntegerLiteral(plan_.max, *plan_.type, o.hexadecimal).size());

    std::string text = HeaderComment(plan_, name);
    text += "#ifndef " + guard_ + "\n#define " + guard_ + "\n\n#include <stdint.h>\n";
    if (NamesProgmem(o.qualifier)) text += "#include <avr/pgmspace.h>\n";
    text += "\n#define " + o.name + "_LENGTH " + std::to_string(inputs.pulses) + "\n";
    if (values_->Timer()) {
        text += "#define " + o.name + "_TOP " +
                UnsignedLiteral(values_->Top()) + "\n";
    }
    if (values_->Target()) text += TargetDefines(plan_, *values_->Target());
    text += "\n";
    if (!o.qualifier.empty()) text += o.qualifier + " ";
    text += std::string(plan_.type->name) + " " + o.name + "[" + o.name + "_LENGTH] = {\n";
    text_ = std::move(text);
    // Room for every item at once: the text grows without copying itself.
    text_.reserve(text_.size() + static_cast<std::size_t>(inputs.pulses) * (itemWidth_ + 3) + 64);
    hasItem_ = false;
    column_ = 0;
    low_.clear();
    lowColumn_ = 0;
    if (values_->Target() && values_->Target()->HasLowTable()) {
        low_ = "\n";
        if (!o.qualifier.empty()) low_ += o.qualifier + " ";
        low_ += std::string(plan_.type->name) + " " + o.name + "_LOW[" + o.name + "_LENGTH] = {\n";
    }
}

void HeaderWriter::Pulse(std::int16_t i, double seconds, std::int16_t width) {
    // As in the table files: an item's text, with its separators, is made
    // only when its value changes (neighbouring pulses mostly have the same
    // value).
    const double value = values_->Of(seconds, width).value;
    const bool last = i == plan_.inputs.pulses;
    if (!low_.empty()) {
        const std::string literal =
            IntegerLiteral(values_->Target()->LowCompare(value), *plan_.type, plan_.options.hexadecimal);
        low_ += lowColumn_ == 0 ? "   " : "";
        low_ += std::string(1 + itemWidth_ - std::min(itemWidth_, literal.size()), ' ') + literal;
        if (!last) low_ += ',';
        if (++lowColumn_ == plan_.options.perLine || last) {
            low_ += '\n';
            lowColumn_ = 0;
        }
    }
    if (!hasItem_ || value != itemValue_ || last) FormatItem(value, last);
    // Four spaces before the first item of a line, one before the others.
    if (column_ == 0) text_.append("   ");
    text_.append(item_.bytes, item_.size);
    if (++column_ == plan_.options.perLine || last) {
        text_ += '\n';
        column_ = 0;
    }
}

void HeaderWriter::FormatItem(double value, bool last) {
    const std::string literal = IntegerLiteral(value, *plan_.type, plan_.options.hexadecimal);
    std::string text(1 + itemWidth_ - std::min(itemWidth_, literal.size()), ' ');
    text += literal;
    if (!last) text += ',';
    // No item is this long: " (-0x7FFFFFFFL - 1)," has 20 characters.
    text.resize(std::min(text.size(), sizeof item_.bytes));
    std::memcpy(item_.bytes, text.data(), text.size());
    item_.size = text.size();
    itemValue_ = value;
    // The last item has no comma, so its text is never reused.
    hasItem_ = !last;
}

std::string HeaderWriter::Finish() {
    text_ += "};\n";
    if (!low_.empty()) text_ += low_ + "};\n";
    if (values_->Target()) text_ += TargetInit(plan_, *values_->Target());
    text_ += "\n#endif /* " + guard_ + " */\n";
    return std::move(text_);
}

void HeaderWriter::Prepare() { file_.Prepare(Finish()); }

void HeaderWriter::Commit() { file_.Commit(); }

}  // namespace tesmora
