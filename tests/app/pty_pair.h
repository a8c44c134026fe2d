#pragma once
// A real pseudo-terminal, linked into ./ports as a COM port would be.

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace parvel::test {

class PtyPair {
public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            slavePath_ = ::ptsname(master_);
        }
    }
    ~PtyPair() {
        if (holder_ >= 0) {
            ::close(holder_);
        }
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    bool ok() const { return !slavePath_.empty(); }

    // Links ports/COMn in the current folder to the slave side.
    void linkAs(int comNumber) const {
        std::filesystem::create_directories("ports");
        std::filesystem::create_symlink(slavePath_, "ports/COM" + std::to_string(comNumber));
    }

    // Holds the slave side as another program would: open, exclusive use,
    // exclusive lock. Returns whether all three took.
    bool holdBusy() {
        holder_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
        return holder_ >= 0 && ::ioctl(holder_, TIOCEXCL) == 0 &&
               ::flock(holder_, LOCK_EX | LOCK_NB) == 0;
    }

private:
    int master_ = -1;
    int holder_ = -1;
    std::string slavePath_;
};

// A temporary folder that is the current directory while the object lives.
class TempCwd {
public:
    TempCwd() : previous_(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "parvel-app-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        std::filesystem::current_path(path_);
    }
    ~TempCwd() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempCwd(const TempCwd&) = delete;
    TempCwd& operator=(const TempCwd&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

} // namespace parvel::test
