#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "output_file.h"

namespace tesmora {

// A file put in place whole: its bytes go into a new file beside their
// place, onto the disk, and are put in place only by Commit, so whoever
// reads it (a build) sees the old file or the whole new one, never a
// half-written or empty one. On Linux the new file has no name until Commit
// (O_TMPFILE), so not even SIGKILL leaves one; elsewhere it has a temporary
// name, removed without Commit and when a signal stops the program (see
// temporary_files.h). A replaced file's owner (as far as the process may)
// and mode are kept. A symbolic link to a regular file keeps the link: the
// file it leads to is replaced; another hard link keeps the old text.
// Failures raise a file-error RunError with the system's reason, naming the
// file by its place.
class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path path);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // What stands at path that a new file must not take the place of, as
    // "character device", "directory", "dangling symbolic link" or
    // "symbolic link to a FIFO"; empty when nothing is there, or a regular
    // file or a link to one.
    static std::string Obstacle(const std::filesystem::path& path);

    // Raises at once what Prepare would raise for want of a place (an
    // obstacle, a missing or unwritable directory), by making the temporary
    // file and removing it again, so that a run can stop before it starts.
    void Check();
    // Writes the bytes into a new temporary file (never an existing one) and
    // closes it once they are on the disk.
    void Prepare(std::string_view bytes);
    // The same in pieces, for a file too large to make in memory first:
    // Begin makes the temporary file, Append adds to it, Finish closes it
    // once it is on the disk. Commit then renames it as after Prepare.
    void Begin();
    void Append(std::string_view bytes) { file_.Write(bytes); }
    void Finish();
    // Puts the prepared file in place.
    void Commit();

private:
    // Makes the new file beside the target, without a name where it can.
    void CreateTemporary();
    // Makes it under a temporary name and registers that.
    void CreateNamedTemporary();
    // Gives the unnamed file a temporary name beside the target, while the
    // signals are held.
    void NameTemporary();
    // Names the unnamed file: the target's name where none is there, else a
    // temporary name renamed over it.
    void CommitUnnamed();
    // Closes the new file and removes its temporary name, if there is one.
    void RemoveTemporary() noexcept;

    std::filesystem::path path_;
    std::filesystem::path target_;  // path_, or the file its link leads to
    std::filesystem::path temporary_;
    int registration_ = -1;
    bool unnamed_ = false;  // file_ is open on a file without a name
    OutputFile file_;
};

}  // namespace tesmora
