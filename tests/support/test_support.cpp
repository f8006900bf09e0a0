#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace tesmora::testing {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint64_t tag = (std::uint64_t{device()} << 32) | device();
        fs::path candidate = fs::temp_directory_path() / ("tesmora-test-" + std::to_string(tag));
        if (fs::create_directory(candidate)) {
            path_ = std::move(candidate);
            // Traversable by the unprivileged user of the permission cases.
            fs::permissions(path_, fs::perms(0755));
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Give back write permission taken away by a test, on real directories
    // only: never follow a symbolic link out of the tree (e.g. to /dev/full).
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink(ec) && it->is_directory(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(path_, ec);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::vector<fs::path> ListDirectory(const fs::path& path) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(path)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Golden(const std::string& name, const std::string& suffix) {
    return ReadFile(fs::path(TESMORA_GOLDEN_DIR) / (name + "." + suffix + ".txt"));
}

Outcome Capture(const std::function<void()>& job) {
    Outcome o;
    try {
        job();
    } catch (const RunError& error) {
        o.failed = true;
        o.kind = error.kind();
        o.fileName = error.fileName();
        o.reason = error.reason();
        o.message = error.what();
    }
    return o;
}

}  // namespace tesmora::testing
