// A family's JSON: each table's report nested in "tables", its lines
// indented by four more and a comma after every one but the last.
#include <gtest/gtest.h>

#include <string>

#include "family_report.h"

namespace {

// The item built a character at a time, as its description says.
std::string Model(const std::string& report, bool last) {
    std::string out = "    ";
    for (std::size_t c = 0; c + 1 < report.size(); ++c) {
        out += report[c];
        if (report[c] == '\n') out += "    ";
    }
    return out + (last ? "\n" : ",\n");
}

TEST(FamilyReportJsonItem, EachLineIndentedAndTheCommaBetweenItems) {
    std::string large = "{\n  \"harmonics\": [\n";
    for (int k = 0; k < 20000; ++k) large += "    {\n      \"order\": " + std::to_string(k) + "\n    },\n\n";
    large += "  ]\n}\n";
    for (const std::string& report : {std::string(), std::string("\n"), std::string("{}\n"),
                                      std::string("{\n  \"a\": 1\n}\n"), std::string("\n\nx\n\n"), large}) {
        SCOPED_TRACE(report.substr(0, 20));
        EXPECT_EQ(tesmora::FamilyReportJsonItem(report, 0, 2), Model(report, false));
        EXPECT_EQ(tesmora::FamilyReportJsonItem(report, 1, 2), Model(report, true));
    }
    EXPECT_EQ(tesmora::FamilyReportJsonItem("{\n  \"a\": 1\n}\n", 0, 3), "    {\n      \"a\": 1\n    },\n");
}

}  // namespace
