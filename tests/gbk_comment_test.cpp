// The comment lines checked against a real converter, not only against the
// stored bytes: the texts below are UTF-8 and glibc's iconv makes them GBK.
#include <gtest/gtest.h>

#include <iconv.h>

#include <stdexcept>
#include <string>

#include "generate_tables.h"
#include "test_support.h"

namespace {

using tesmora::testing::DecName;
using tesmora::testing::HexName;
using tesmora::testing::ReadFile;
using tesmora::testing::TempDir;

std::string ToGbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no GBK converter");
    std::string in = utf8;
    std::string out(in.size() * 2 + 16, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (converted == static_cast<std::size_t>(-1) || inLeft != 0) {
        throw std::runtime_error("cannot convert to GBK");
    }
    out.resize(out.size() - outLeft);
    return out;
}

TEST(ClosingLines, AreGbkWithCrLf) {
    TempDir dir;
    const std::string tail = ToGbk(
        "\r\n};//表中的数是一个脉冲周期中脉宽的宽度，单位是微妙\r\n"
        "//脉冲周期是正弦波的周期除以脉冲个数\r\n"
        "//------------------------------------------------------\r\n");
    // A few bytes worked out by hand, so a converter that passes UTF-8
    // through unchanged cannot make this pass: 表 is B1 ED, the comma A3 AC.
    ASSERT_NE(tail.find("//\xB1\xED\xD6\xD0"), std::string::npos);
    ASSERT_NE(tail.find("\xA3\xAC"), std::string::npos);

    for (const char* n : {"0", "3", "200"}) {
        SCOPED_TRACE(std::string("N = ") + n);
        tesmora::GenerateTables("50", n, "300", "220", dir.path());
        for (const std::string& file : {ReadFile(dir / HexName), ReadFile(dir / DecName)}) {
            ASSERT_GE(file.size(), tail.size());
            EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
        }
    }
}

}  // namespace
