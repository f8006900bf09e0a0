#include "table_files.h"

#include <chrono>
#include <utility>

namespace tesmora {

TableFiles::TableFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

TableFiles::~TableFiles() {
    // A run that stopped on an overflow or a division by zero still owes
    // the files what it buffered. One that stopped on a failed write must
    // not go on writing the other file: it would end complete, as if the
    // run had worked.
    if (!hexadecimal_.failed() && !decimal_.failed() && hexadecimal_.TryFlush()) {
        decimal_.TryFlush();
    }
}

std::filesystem::path TableFiles::HexadecimalFileName() {
    return std::filesystem::path(u8"SPWM脉宽数组表16进制.txt");
}

std::filesystem::path TableFiles::DecimalFileName() {
    return std::filesystem::path(u8"SPWM脉宽数组表10进制.txt");
}

void TableFiles::OpenEmpty() {
    // Nothing is emptied before both files are open and locked: a run that
    // cannot have the second file leaves the first one as it was.
    hexadecimal_.Open(directory_ / HexadecimalFileName());
    decimal_.Open(directory_ / DecimalFileName());
    const auto deadline = std::chrono::steady_clock::now() + OutputFile::LockWait;
    hexadecimal_.Lock(deadline);
    decimal_.Lock(deadline);
    hexadecimal_.Empty();
    decimal_.Empty();
}

void TableFiles::Open(std::int16_t n) {
    OpenEmpty();
    format_ = TableFormat(n);
    hexadecimal_.Write(TableFormat::Header);
    decimal_.Write(TableFormat::Header);
}

void TableFiles::StartRow() {
    hexadecimal_.Write(TableFormat::LineEnd);
    decimal_.Write(TableFormat::LineEnd);
}

void TableFiles::Finish() {
    hexadecimal_.Write(TableFormat::Closing());
    decimal_.Write(TableFormat::Closing());
    Close();
}

void TableFiles::Close() {
    hexadecimal_.Close();
    decimal_.Close();
}

void TableFiles::Write(const TableBytes& bytes) {
    if (!bytes.Started()) return;
    OpenEmpty();
    hexadecimal_.Write(bytes.hexadecimal);
    decimal_.Write(bytes.decimal);
    // A run that failed part of the way leaves what it made, as the files
    // written pulse by pulse keep what came before the failure.
    Close();
}

}  // namespace tesmora
