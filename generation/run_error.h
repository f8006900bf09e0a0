#pragma once

#include <stdexcept>
#include <string>

namespace tesmora {

// The error that stops a generation run. It travels out of the run untouched
// and is reported by whoever started it (the window or the command line).
class RunError : public std::runtime_error {
public:
    enum class Kind {
        Overflow,         // a value does not fit in 16 bits
        ArithmeticFault,  // division by zero in the width formula
        FileError,        // a table file could not be created or written
    };

    static RunError Overflow();
    static RunError ArithmeticFault();
    // fileName and reason are UTF-8; reason is the system's own wording.
    static RunError FileError(std::string fileName, std::string reason);

    Kind kind() const noexcept { return kind_; }
    const std::string& fileName() const noexcept { return fileName_; }
    const std::string& reason() const noexcept { return reason_; }

    // The user-facing text (UTF-8, Chinese); the same as what().
    std::string Message() const { return what(); }

private:
    RunError(Kind kind, std::string fileName, std::string reason);

    Kind kind_;
    std::string fileName_;
    std::string reason_;
};

// What the window shows when a run runs out of memory: a constant, so that
// showing it needs no more memory.
inline constexpr char OutOfMemoryText[] = "内存不足：系统给不出生成这张表所需的内存";

// The wording the window and the command line show for each kind of error.
// Kept in one place so both front ends say the same thing.
std::string DescribeRunError(RunError::Kind kind, const std::string& fileName,
                             const std::string& reason);
// The same in English, for tesmora-tables --lang en.
std::string DescribeRunErrorInEnglish(RunError::Kind kind, const std::string& fileName,
                                      const std::string& reason);

}  // namespace tesmora
