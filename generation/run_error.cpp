#include "run_error.h"

#include <utility>

namespace tesmora {

std::string DescribeRunError(RunError::Kind kind, const std::string& fileName,
                             const std::string& reason) {
    switch (kind) {
    case RunError::Kind::Overflow:
        return "溢出：数值超出16位整数范围（-32768～32767）";
    case RunError::Kind::ArithmeticFault:
        return "除数为零：输出频率和方波幅值Udc都不能为0";
    case RunError::Kind::FileError:
        return "文件错误：无法写入“" + fileName + "”：" + reason;
    }
    return "未知错误";
}

std::string DescribeRunErrorInEnglish(RunError::Kind kind, const std::string& fileName,
                                      const std::string& reason) {
    switch (kind) {
    case RunError::Kind::Overflow:
        return "overflow: a value is outside the 16-bit range (-32768 to 32767)";
    case RunError::Kind::ArithmeticFault:
        return "division by zero: neither the output frequency nor Udc may be 0";
    case RunError::Kind::FileError:
        return "file error: cannot write \"" + fileName + "\": " + reason;
    }
    return "unknown error";
}

RunError::RunError(Kind kind, std::string fileName, std::string reason)
    : std::runtime_error(DescribeRunError(kind, fileName, reason)),
      kind_(kind),
      fileName_(std::move(fileName)),
      reason_(std::move(reason)) {}

RunError RunError::Overflow() { return RunError(Kind::Overflow, {}, {}); }

RunError RunError::ArithmeticFault() { return RunError(Kind::ArithmeticFault, {}, {}); }

RunError RunError::FileError(std::string fileName, std::string reason) {
    return RunError(Kind::FileError, std::move(fileName), std::move(reason));
}

}  // namespace tesmora
