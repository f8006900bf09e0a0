#include "c_names.h"

#include <algorithm>
#include <iterator>

namespace tesmora {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIdentifier(std::string_view text) {
    if (text.empty() || !IsLetter(text[0])) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return IsLetter(c) || IsDigit(c); });
}

// C23 and C++20 keywords and alternative tokens, and the predefined macros a
// header cannot take the name of.
bool IsKeyword(std::string_view name) {
    static constexpr std::string_view Keywords[] = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool",
        "break", "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "co_await",
        "co_return", "co_yield", "compl", "concept", "const", "const_cast", "consteval",
        "constexpr", "constinit", "continue", "decltype", "default", "delete", "do", "double",
        "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
        "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
        "protected", "public", "register", "reinterpret_cast", "requires", "restrict", "return",
        "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
        "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef",
        "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using",
        "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
        // Macros of the header's own includes and of the 8051 and AVR qualifiers.
        "NULL", "PROGMEM", "SIZE_MAX", "PTRDIFF_MIN", "PTRDIFF_MAX", "SIG_ATOMIC_MIN",
        "SIG_ATOMIC_MAX", "WCHAR_MIN", "WCHAR_MAX", "WINT_MIN", "WINT_MAX", "defined"};
    return std::find(std::begin(Keywords), std::end(Keywords), name) != std::end(Keywords);
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Why a name is reserved in C or C++ wherever a header can put it, or is a
// name of <stdint.h> (int8_t, UINT16_MAX, INT32_C ...); empty when it is not.
std::string Reservation(std::string_view name) {
    if (name[0] == '_') return "a leading underscore";
    if (name.find("__") != std::string_view::npos) return "a double underscore";
    if ((StartsWith(name, "int") || StartsWith(name, "uint")) && EndsWith(name, "_t")) {
        return "<stdint.h>: int... and uint... ending in _t";
    }
    if (StartsWith(name, "INT") || StartsWith(name, "UINT")) {
        for (std::string_view end : {"_MAX", "_MIN", "_C"}) {
            if (EndsWith(name, end)) return "<stdint.h>: INT... and UINT... ending in _MAX, _MIN or _C";
        }
    }
    return {};
}

// <errno.h> keeps E followed by a capital or a digit for its macros. Only the
// guard, which is ours to choose, steers clear of them: refusing EPWM_TABLE as
// an array name would get in the way of every TI ePWM user for nothing.
bool IsErrnoStyle(std::string_view name) {
    return name.size() > 1 && name[0] == 'E' && (IsDigit(name[1]) || (name[1] >= 'A' && name[1] <= 'Z'));
}

// What gcc, g++, clang, avr-gcc, arm-none-eabi-gcc and sdcc predefine, and
// what their standard headers and avr/pgmspace.h define or declare at file
// scope, as scripts/reserved-names.sh asked them; sorted.
constexpr std::string_view ToolChainNames[] = {
#include "reserved_names.inc"
};

bool IsToolChainName(std::string_view name) {
    return std::binary_search(std::begin(ToolChainNames), std::end(ToolChainNames), name);
}

bool IsReserved(std::string_view name) {
    return !Reservation(name).empty() || IsErrnoStyle(name) || IsToolChainName(name);
}

}  // namespace

std::string ArrayNameProblem(std::string_view name) {
    std::string shown(1, '\'');
    shown.append(name).push_back('\'');
    if (!IsIdentifier(name)) return shown + " is not a C identifier";
    if (IsKeyword(name)) return shown + " is a C or C++ keyword or a standard macro";
    // C++ refuses a variable named main at file scope, C warns about it.
    if (name == "main") return shown + " is the program's entry point, not a name for an array";
    const std::string reservation = Reservation(name);
    if (!reservation.empty()) return shown + " is reserved (" + reservation + ")";
    const std::string toolChains =
        "a supported compiler (gcc, clang, avr-gcc, arm-none-eabi-gcc, sdcc) predefines or its "
        "standard C headers declare";
    if (IsToolChainName(name)) return shown + " is a name " + toolChains;
    // The header defines NAME_LENGTH and NAME_TOP as macros: they must clash
    // with nothing either.
    for (const char* suffix : {"_LENGTH", "_TOP"}) {
        const std::string derived = std::string(name) + suffix;
        if (IsToolChainName(derived)) {
            return shown + " would define " + derived + ", a name " + toolChains;
        }
    }
    return {};
}

std::string Stm32NameProblem(std::string_view name) {
    std::string problem = "'";
    problem.append(name);
    problem += "' ";
    std::size_t digits = 3;
    while (digits < name.size() && IsDigit(name[digits])) ++digits;
    if (name.substr(0, 3) == "TIM" && digits > 3 && (digits == name.size() || name[digits] == '_')) {
        problem += "is a name of the CMSIS device header (a timer TIMn, TIMn_BASE, TIMn_UP_IRQn ...)";
    } else if (name.substr(0, 4) == "TIM_") {
        problem += "starts with TIM_, the CMSIS device header's own (TIM_TypeDef, TIM_CR1_CMS, TIM_BDTR_DTG "
                   "...), so it or its NAME_CMS, NAME_DTG ... would clash with that header";
    } else {
        // The instances a device header defines beside the timers.
        static constexpr std::string_view Instances[] = {
            "ADC1", "ADC2", "ADC3", "AFIO", "BKP", "CAN1", "CAN2", "CRC", "DAC", "DBGMCU", "DMA1", "DMA2",
            "EXTI", "FLASH", "GPIOA", "GPIOB", "GPIOC", "GPIOD", "GPIOE", "GPIOF", "GPIOG", "I2C1", "I2C2",
            "IWDG", "NVIC", "PWR", "RCC", "RTC", "SCB", "SPI1", "SPI2", "SPI3", "SysTick", "USART1", "USART2",
            "USART3", "UART4", "UART5", "USB", "WWDG"};
        if (std::find(std::begin(Instances), std::end(Instances), name) == std::end(Instances)) return {};
        problem += "is a peripheral of the CMSIS device header";
    }
    return problem + ", which comes before this header for its init function";
}

std::string IncludeGuard(std::string_view fileName, std::string_view arrayName,
                         const std::vector<std::string>& taken) {
    std::string guard;
    bool inNonAscii = false;
    for (const char c : fileName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // Spelled out in hex rather than dropped, so that 正弦.h and 余弦.h
            // (or spwm.h and spwm表.h) can be included in one file.
            if (!inNonAscii && !guard.empty() && guard.back() != '_') guard += '_';
            constexpr char Hex[] = "0123456789ABCDEF";
            guard += Hex[byte >> 4];
            guard += Hex[byte & 0xF];
            inNonAscii = true;
            continue;
        }
        if (inNonAscii && (IsDigit(c) || IsLetter(c)) && c != '_') guard += '_';
        inNonAscii = false;
        if (IsDigit(c) || (c >= 'A' && c <= 'Z')) {
            guard += c;
        } else if (c >= 'a' && c <= 'z') {
            guard += static_cast<char>(c - 'a' + 'A');
        } else if (!guard.empty() && guard.back() != '_') {
            guard += '_';
        }
    }
    while (!guard.empty() && guard.back() == '_') guard.pop_back();
    // The array's name as it is (phase_a and PHASE_A are two arrays), so that
    // a/spwm.h and b/spwm.h with different arrays can be included together.
    if (!arrayName.empty()) {
        if (!guard.empty()) guard += '_';
        guard.append(arrayName);
    }
    auto clashes = [&] { return std::find(taken.begin(), taken.end(), guard) != taken.end(); };
    // "H" alone is all that is left of a name like ".h".
    if (guard.size() < 3 || !IsLetter(guard[0]) || IsKeyword(guard) || IsReserved(guard)) {
        guard = guard.empty() ? "TESMORA_H" : "TESMORA_" + guard;
    }
    while (clashes()) guard = "TESMORA_" + guard;
    return guard;
}

}  // namespace tesmora
