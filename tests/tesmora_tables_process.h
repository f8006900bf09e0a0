#pragma once

// tesmora-tables run as a process, in a scratch directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "posix_support.h"
#include "test_support.h"

namespace tesmora::testing {

inline const std::filesystem::path TablesProgram{TESMORA_TABLES_PATH};

class TesmoraTablesProcess : public ::testing::Test {
protected:
    ProcessResult Run(const std::vector<std::string>& arguments) {
        return RunProcess(TablesProgram, arguments, dir_.path());
    }

    TempDir dir_;
};

}  // namespace tesmora::testing
