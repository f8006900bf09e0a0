#include "header_writer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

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
    layout_ = ArrayLayout{plan_.type, o.hexadecimal, ItemWidth(plan_.min, plan_.max, *plan_.type, o.hexadecimal),
                          o.perLine};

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
    kept_.clear();
    kept_.reserve(static_cast<std::size_t>(std::max<int>(inputs.pulses, 0)));
    widths_ = nullptr;
}

void HeaderWriter::Pulse(std::int16_t, double seconds, std::int16_t width) {
    kept_.push_back(values_->Of(seconds, width).value);
}

void HeaderWriter::Recorded(const PulseRecord& record) {
    Start(record.Inputs());
    if (values_->WidthsAsTheyAre()) {
        widths_ = &record.Widths();
    } else if (plan_.values.size() == record.Widths().size()) {
        kept_ = std::move(plan_.values);
    } else {
        throw std::logic_error("the header's plan kept no values for its record");
    }
}

template <typename Value>
void HeaderWriter::PutArrays(std::span<const Value> values, const Pieces& put) {
    PutItems(values, put);
    text_ += "};\n";
    if (!values_->Target() || !values_->Target()->HasLowTable()) return;
    const HeaderOptions& o = plan_.options;
    text_ += "\n";
    if (!o.qualifier.empty()) text_ += o.qualifier + " ";
    text_ += std::string(plan_.type->name) + " " + o.name + "_LOW[" + o.name + "_LENGTH] = {\n";
    std::vector<double> low(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) low[k] = values_->Target()->LowCompare(values[k]);
    PutItems(std::span<const double>(low), put);
    text_ += "};\n";
}

// Whole lines at a time, each piece put out once it has grown large enough:
// the header is never all in memory at once.
template <typename Value>
void HeaderWriter::PutItems(std::span<const Value> values, const Pieces& put) {
    constexpr std::size_t PieceSize = 32 * 1024;
    const auto perLine = static_cast<std::size_t>(std::max(layout_.perLine, 1));
    const std::size_t lines = std::max<std::size_t>(1, 1024 / perLine);
    for (std::size_t first = 0; first < values.size(); first += lines * perLine) {
        const std::size_t count = std::min(lines * perLine, values.size() - first);
        AppendArrayItems(text_, values.subspan(first, count), layout_, first + count < values.size());
        if (text_.size() >= PieceSize) {
            put(text_);
            text_.clear();
        }
    }
}

void HeaderWriter::Finish(const Pieces& put) {
    if (widths_) {
        PutArrays(std::span<const std::int16_t>(*widths_), put);
    } else {
        PutArrays(std::span<const double>(kept_), put);
    }
    if (values_->Target()) text_ += TargetInit(plan_, *values_->Target());
    text_ += "\n#endif /* " + guard_ + " */\n";
    put(text_);
    text_.clear();
}

std::string HeaderWriter::Finish() {
    std::string whole;
    Finish([&](std::string_view piece) { whole += piece; });
    return whole;
}

void HeaderWriter::Prepare() {
    file_.Begin();
    Finish([&](std::string_view piece) { file_.Append(piece); });
    file_.Finish();
}

void HeaderWriter::Commit() { file_.Commit(); }

}  // namespace tesmora
