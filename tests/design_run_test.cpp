// RunDesign and the sink: what a front end sees of a design, in which order,
// and how every failure is told.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bridge_design.h"
#include "command_line.h"
#include "design_run.h"
#include "header_plan.h"
#include "run_error.h"
#include "run_outcome.h"
#include "she_design.h"
#include "table_bytes.h"
#include "test_support.h"

namespace {

using tesmora::DesignOutput;
using tesmora::ReportForm;
using tesmora::RunOutcome;
using Status = RunOutcome::Status;

// Writes down every call, by name, and can fail the report as a closed pipe does.
class RecordingSink : public tesmora::DesignSink {
public:
    // The log that the tests compare whole, in call order. It grows over the sink's life, so one
    // sink serves one run; a second run would add to the first one's entries.
    std::vector<std::string> calls;
    // Set before the run. Report then throws, and the log ends with whatever came before the
    // report.
    bool loseReport = false;

    void Warning(const std::string&) override { calls.push_back("warning"); }
    std::string FileName(DesignOutput) const override { return "t.h"; }
    void Check(DesignOutput o) override { calls.push_back("check " + Name(o)); }
    // The entry is made before the base's work, so a run whose pulses fail part of the way still
    // shows "tables". The call to the base is needed because this override replaces it: without it
    // the observers would go unused here.
    void Tables(const std::array<std::string, 4>& texts, tesmora::PulseFanOut& observers) override {
        calls.push_back("tables");
        DesignSink::Tables(texts, observers);
    }
    // Pulses that arrive already recorded are logged under the same name, so an expected sequence
    // does not depend on which of the two ways the run took.
    void RecordedTables(const tesmora::PulseRecord&) override { calls.push_back("tables"); }
    void Begin(DesignOutput o) override { calls.push_back("put " + Name(o)); }
    // Left out of the log, so the sequences do not fix in how many pieces an output's text
    // arrives; the "put" entry of Begin stands for the whole output.
    void Append(DesignOutput, std::string_view) override {}
    void Report(ReportForm form, std::string_view) override {
        // Thrown before the entry is made: a lost report leaves neither "text" nor "json" behind.
        if (loseReport) throw std::runtime_error("cannot write to standard output");
        // One entry a call, so the sequences fix the number of calls too: for two Usin values the
        // text case expects two, the JSON case four.
        calls.push_back(form == ReportForm::Json ? "json" : "text");
    }
    void EndReport() override { calls.push_back("end"); }
    void Commit() override { calls.push_back("commit"); }

private:
    static std::string Name(DesignOutput o) {
        switch (o) {
        case DesignOutput::Header: return "header";
        case DesignOutput::Csv: return "csv";
        case DesignOutput::Plot: return "plot";
        case DesignOutput::TableHeader: return "table";
        }
        // Reached by a value that no case names; it would show in the log as "check ?" and fail
        // the comparison.
        return "?";
    }
};

// Takes the arguments without a program name and plays them through parsing and the run. A failure
// comes back in the outcome and not as an exception, so the caller can still read the sink's log
// afterwards.
RunOutcome Designed(const std::vector<std::string>& arguments, RecordingSink& sink) {
    const tesmora::CommandLine command = tesmora::ParseCommandLine(arguments);
    return tesmora::RunDesign(command, tesmora::AskedBy(command, nullptr, nullptr), sink);
}

using Calls = std::vector<std::string>;

// Every output is checked for a place before anything is made, made whole
// before the report, and committed only after it: a run that fails at any
// point commits nothing.
TEST(RunDesign, ChecksFirstAndCommitsOnlyAfterTheReport) {
    struct Case {
        std::vector<std::string> arguments;
        Calls calls;
    };
    // The order of the checks and puts does not follow the arguments: --plot before --header still
    // gives the header first, and so does --csv before --header. "end" comes even where no report
    // was asked for. The bipolar runs and the --usin-list runs expect no "tables" entry.
    const Case cases[] = {
        {{"--no-files", "--report", "--plot", "p.svg", "--header", "t.h", "50", "20", "300", "220"},
         {"check header", "check plot", "tables", "put header", "put plot", "text", "end", "commit"}},
        {{"--no-files", "--report=json", "50", "20", "300", "220"}, {"tables", "json", "end", "commit"}},
        {{"--no-files", "50", "20", "300", "220"}, {"tables", "end", "commit"}},
        {{"--modulation", "bipolar", "--csv", "t.csv", "--header", "t.h", "--report", "50", "20", "300", "220"},
         {"check header", "check csv", "put header", "put csv", "text", "end", "commit"}},
        {{"--no-files", "--usin-list", "100,200", "--header", "t.h", "--report", "50", "20", "300", "220"},
         {"check header", "put header", "text", "text", "end", "commit"}},
        {{"--no-files", "--modulation", "bipolar", "--usin-list", "100,200", "--plot", "p.svg", "--report=json",
          "50", "20", "300", "220"},
         {"check plot", "put plot", "json", "json", "json", "json", "end", "commit"}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        const RunOutcome outcome = Designed(c.arguments, sink);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.line;
        // The whole sequence is compared, so a missing, extra or swapped call fails the case.
        EXPECT_EQ(sink.calls, c.calls) << c.arguments.back();
    }
}

// A sink that writes the table files, and what it was handed.
class TableSink : public tesmora::DesignSink {
public:
    // A list of copies and not a single value: a second hand-over would show as a second element,
    // and the bytes can be read after the run has ended.
    std::vector<tesmora::TableBytes> tables;

    void Warning(const std::string&) override {}
    std::string FileName(DesignOutput) const override { return "t.h"; }
    void Begin(DesignOutput) override {}
    void Append(DesignOutput, std::string_view) override {}
    void Report(ReportForm, std::string_view) override {}
    // Tells the run that this sink wants the files' bytes, which then arrive through PutTables.
    bool TakesTables() const override { return true; }
    void PutTables(const tesmora::TableBytes& bytes) override { tables.push_back(bytes); }
};

// The design makes the two files' bytes in memory and hands them over
// once, whether the run made the pulses for them or the header's plan made
// them first; a run that fails part of the way hands over what it made
// (the files keep it), one that fails on its inputs nothing to write.
TEST(RunDesign, HandsTheTableFilesBytesToTheSinkThatTakesThem) {
    struct Case {
        std::vector<std::string> arguments;
        const char* golden;  // or, for a failed run, what the files keep
        std::string line;
    };
    // The message says: division by zero, neither the output frequency nor the square wave's
    // amplitude Udc may be 0. The failing cases give 0 as the first number, the frequency.
    const std::string divisionByZero = "tesmora-tables: 除数为零：输出频率和方波幅值Udc都不能为0\n";
    const Case cases[] = {
        {{"50", "3", "300", "220"}, "50_3_300_220", ""},
        {{"--report", "50", "39", "300", "220"}, "50_39_300_220", ""},
        {{"--header", "t.h", "--report", "50", "11", "300", "220"}, "50_11_300_220", ""},
        {{"--report", "0", "200", "300", "220"}, nullptr, divisionByZero},
        {{"--header", "t.h", "0", "200", "300", "220"}, nullptr, divisionByZero},
    };
    for (const Case& c : cases) {
        // The four numbers stand last, so the fourth from the end is the frequency whatever
        // options precede it. The index is unsigned: a case with fewer than four arguments would
        // wrap round.
        SCOPED_TRACE(c.arguments[c.arguments.size() - 4]);
        TableSink sink;
        // Designed takes a RecordingSink, so its steps are spelled out here for the other sink.
        const tesmora::CommandLine command = tesmora::ParseCommandLine(c.arguments);
        const RunOutcome outcome = tesmora::RunDesign(command, tesmora::AskedBy(command, nullptr, nullptr), sink);
        EXPECT_EQ(outcome.line, c.line);
        // Stops the case here on failure, because the lines below read element 0.
        ASSERT_EQ(sink.tables.size(), 1u);
        // A failed run keeps the opening line alone, with its CR LF and no closing brace.
        const std::string hexadecimal = c.golden ? tesmora::testing::Golden(c.golden, "hex") : "SPWMTABLE[]={\r\n";
        const std::string decimal = c.golden ? tesmora::testing::Golden(c.golden, "dec") : "SPWMTABLE[]={\r\n";
        EXPECT_EQ(sink.tables[0].hexadecimal, hexadecimal);
        EXPECT_EQ(sink.tables[0].decimal, decimal);
    }
    TableSink sink;
    // N = 32768 is one more than 32767, the largest signed 16-bit value.
    const tesmora::CommandLine command = tesmora::ParseCommandLine({"50", "32768", "300", "220"});
    const RunOutcome outcome = tesmora::RunDesign(command, tesmora::AskedBy(command, nullptr, nullptr), sink);
    EXPECT_EQ(outcome.exitCode, 1);
    // Passes both when nothing was handed over and when the bytes handed over were never started.
    for (const tesmora::TableBytes& bytes : sink.tables) EXPECT_FALSE(bytes.Started());
}

TEST(RunDesign, AFailureCommitsNothingAndIsOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        bool loseReport;
        Status status;
        int exitCode;
        std::string line;
        Calls calls;
    };
    // No sequence holds "end" or "commit". The plot is checked before the pulses fail, while the
    // header case stops before its check. The last case expects an empty log: a bipolar run logs
    // no "tables", and the report throws before its entry.
    const Case cases[] = {
        // The header's plan meets the fault first; the run itself tells it.
        {{"--no-files", "--report", "--header", "t.h", "0", "20", "300", "220"}, false, Status::Run, 1,
         "tesmora-tables: 除数为零：输出频率和方波幅值Udc都不能为0\n", {"tables"}},
        {{"--no-files", "--report", "--plot", "p.svg", "0", "20", "300", "220"}, false, Status::Run, 1,
         "tesmora-tables: 除数为零：输出频率和方波幅值Udc都不能为0\n", {"check plot", "tables"}},
        {{"--no-files", "--report", "50", "20", "300", "220"}, true, Status::Run, 1,
         "tesmora-tables: cannot write to standard output\n", {"tables"}},
        {{"--modulation", "bipolar", "--report", "50", "20", "300", "220"}, true, Status::Run, 1,
         "tesmora-tables: cannot write to standard output\n", {}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        sink.loseReport = c.loseReport;
        const RunOutcome outcome = Designed(c.arguments, sink);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.line, c.line);
        EXPECT_EQ(sink.calls, c.calls) << c.arguments[c.arguments.size() - 4];
    }
}

// Each kind of failure, raised anywhere in a run, as the page's status, the
// exit status and the one line.
TEST(CurrentFailure, TellsEachKindAsTheFrontEndsDo) {
    struct Case {
        std::function<void()> raise;
        Status status;
        int exitCode;
        std::string line;
    };
    // Run failures exit with 1, problems with the request with 2. The newline inside the second
    // message must come out as a backslash and an n, which keeps the output to one line. The hint
    // at --help follows the bridge and SHE problems but not the HeaderError. The first message
    // says: overflow, a value outside the 16-bit integer range.
    const Case cases[] = {
        {[] { throw tesmora::RunError::Overflow(); }, Status::Run, 1,
         "tesmora-tables: 溢出：数值超出16位整数范围（-32768～32767）\n"},
        {[] { throw tesmora::BridgeProblem("no pulse\nat all"); }, Status::Header, 2,
         "tesmora-tables: no pulse\\nat all (see tesmora-tables --help)\n"},
        {[] { throw tesmora::SheInputsProblem("no solution"); }, Status::Header, 2,
         "tesmora-tables: no solution (see tesmora-tables --help)\n"},
        {[] { throw tesmora::HeaderError("a value does not fit"); }, Status::Header, 2,
         "tesmora-tables: a value does not fit\n"},
        {[] { throw std::runtime_error("stopped"); }, Status::Run, 1, "tesmora-tables: stopped\n"},
    };
    for (const Case& c : cases) {
        RunOutcome outcome;
        try {
            c.raise();
        } catch (...) {
            // CurrentFailure takes no argument and learns of the failure from the exception being
            // handled, so it has to be called inside the handler.
            outcome = tesmora::CurrentFailure();
        }
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.line, c.line);
        EXPECT_FALSE(outcome.outOfMemory);
    }
}

TEST(CurrentFailure, OutOfMemoryIsTheConstantLine) {
    RunOutcome outcome;
    try {
        throw std::bad_alloc();
    } catch (...) {
        outcome = tesmora::CurrentFailure();
    }
    EXPECT_TRUE(outcome.outOfMemory);
    EXPECT_EQ(outcome.exitCode, 1);
    // Read through Line(), which gives a C string, where the other tests read the member line.
    EXPECT_STREQ(outcome.Line(),
                 "tesmora-tables: out of memory: the run needs more memory than the system gives it\n");
}

TEST(CurrentFailure, ASystemErrorSaysTheRunCannotGoOn) {
    RunOutcome outcome;
    try {
        // std::system_error derives from std::runtime_error, so it has to be told apart first:
        // handled as a plain runtime_error it would lose the words "cannot go on".
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "a thread");
    } catch (...) {
        outcome = tesmora::CurrentFailure();
    }
    EXPECT_EQ(outcome.exitCode, 1);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test. The rest is the system's own wording and differs between platforms, so it is left
    // open.
    EXPECT_EQ(outcome.line.rfind("tesmora-tables: cannot go on: a thread", 0), 0u) << outcome.line;
}

// These outcomes come from the parsed command alone, with no sink and no design; four plain
// numbers ask for no such action and give Ok.
TEST(ActionOutcome, HelpVersionAndUsageErrors) {
    EXPECT_EQ(tesmora::ActionOutcome(tesmora::ParseCommandLine({"--help"})).status, Status::Help);
    EXPECT_EQ(tesmora::ActionOutcome(tesmora::ParseCommandLine({"--help"})).line, tesmora::UsageText());
    const RunOutcome usage = tesmora::ActionOutcome(tesmora::ParseCommandLine({"--no-such-option"}));
    EXPECT_EQ(usage.status, Status::Usage);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.line.rfind("tesmora-tables: ", 0), 0u);
    // The text between the prefix and this hint is left open, so the parser's wording can change
    // without breaking the test.
    EXPECT_NE(usage.line.find("(see tesmora-tables --help)\n"), std::string::npos);
    EXPECT_EQ(tesmora::ActionOutcome(tesmora::ParseCommandLine({"50", "20", "300", "220"})).status, Status::Ok);
    EXPECT_STREQ(tesmora::StatusName(Status::Header), "header");
}

}  // namespace
