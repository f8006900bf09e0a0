#include "output_paths.h"

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "replacing_file.h"
#include "table_files.h"

namespace tesmora {
namespace {

namespace fs = std::filesystem;

fs::path Resolved(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) return path.lexically_normal();
    fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

}  // namespace

fs::path PathFromUtf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string OutputPathClash(const CommandLine& command) {
    struct Output {
        std::string option;  // empty: a table file
        std::string shown;
        fs::path resolved;
    };
    std::vector<Output> outputs;
    if (command.writeFiles) {
        const fs::path directory = PathFromUtf8(command.directory);
        for (const fs::path& table :
             {TableFiles::HexadecimalFileName(), TableFiles::DecimalFileName()}) {
            const std::u8string name = (directory / table).u8string();
            outputs.push_back(
                {"", std::string(name.begin(), name.end()), Resolved(directory / table)});
        }
    }
    for (const auto& [option, extra] : {std::pair{"--header", &command.header.path},
                                        std::pair{"--plot", &command.report.plotPath},
                                        std::pair{"--csv", &command.csvPath}}) {
        if (extra->empty()) continue;
        const fs::path resolved = Resolved(PathFromUtf8(*extra));
        for (const Output& other : outputs) {
            if (other.resolved != resolved) continue;
            if (other.option.empty()) {
                return std::string(option) + " names a table file, " + other.shown;
            }
            return std::string(option) + " and " + other.option + " name the same file " + *extra;
        }
        outputs.push_back({option, *extra, resolved});
    }
    return {};
}

std::string OutputTargetProblem(const CommandLine& command) {
    for (const auto& [option, path] : {std::pair{"--header", &command.header.path},
                                       std::pair{"--plot", &command.report.plotPath},
                                       std::pair{"--csv", &command.csvPath}}) {
        if (path->empty()) continue;
        const std::string obstacle = ReplacingFile::Obstacle(PathFromUtf8(*path));
        if (!obstacle.empty()) {
            return std::string(option) + " " + *path + ": not a regular file (" + obstacle + ")";
        }
    }
    return {};
}

}  // namespace tesmora
