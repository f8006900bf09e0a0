/*
 * Maps how a run ended to a status, an exit code and one line. ActionOutcome settles commands that
 * need no design, and CurrentFailure sorts the exception in flight by its type; both fill the same
 * RunOutcome, whose Line() is what gets written.
 */
#include "run_outcome.h"

#include <exception>
#include <new>
#include <system_error>

#include "bridge_design.h"
#include "error_line.h"
#include "header_plan.h"
#include "input_warnings.h"
#include "run_error.h"
#include "she_design.h"
#include "version.h"

namespace tesmora {

// With outOfMemory set, line is empty and the constant is returned. Otherwise the pointer is into
// line and holds only while this outcome lives unchanged.
const char* RunOutcome::Line() const { return outOfMemory ? OutOfMemoryLine : line.c_str(); }

const char* StatusName(RunOutcome::Status status) {
    switch (status) {
    case RunOutcome::Status::Ok: return "ok";
    case RunOutcome::Status::Help: return "help";
    case RunOutcome::Status::Version: return "version";
    case RunOutcome::Status::Usage: return "usage";
    case RunOutcome::Status::Header: return "header";
    case RunOutcome::Status::Run: return "run";
    }
    return "run";
}

RunOutcome ActionOutcome(const CommandLine& command) {
    using Status = RunOutcome::Status;
    switch (command.action) {
    case CommandLine::Action::Help: return {Status::Help, 0, UsageText()};
    case CommandLine::Action::Version:
        return {Status::Version, 0, std::string("tesmora-tables ") + TESMORA_VERSION + "\n"};
    case CommandLine::Action::UsageError: return {Status::Usage, 2, UsageErrorLine(command.error)};
    case CommandLine::Action::Generate: break;
    }
    // Generate ends here with the defaults: Ok, exit code 0 and an empty line.
    return {};
}

RunOutcome CurrentFailure(ReportLanguage language) {
    using Status = RunOutcome::Status;
    try {
        // Rethrows the exception being handled so that the clauses below can sort it; with none in
        // flight this would end the program. The specific types must stay above std::exception,
        // which would otherwise take bad_alloc and system_error too.
        throw;
    } catch (const std::bad_alloc&) {
        return {Status::Run, 1, {}, true};
    } catch (const RunError& error) {
        return {Status::Run, 1, ErrorLine(RunErrorText(error, language))};
    } catch (const BridgeProblem& error) {
        return {Status::Header, 2, UsageErrorLine(error.what())};
    } catch (const SheInputsProblem& error) {
        return {Status::Header, 2, UsageErrorLine(error.what())};
    } catch (const HeaderError& error) {
        return {Status::Header, 2, ErrorLine(error.what())};
    } catch (const std::system_error& error) {
        return {Status::Run, 1, ErrorLine(std::string("cannot go on: ") + error.what())};
    } catch (const std::exception& error) {
        return {Status::Run, 1, ErrorLine(error.what())};
    }
}

}  // namespace tesmora
