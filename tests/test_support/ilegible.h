// A file that this process cannot read while the object lives, as it is for
// a person without the right to read it: it keeps only its owner's write
// bit. Root reads anything, so under root the thread's file-system identity
// (user and group) becomes nobody's meanwhile (and the file's folders are opened for passing
// through, so that it is still reached); only the thread's file access
// changes, for as long as the object lives: keep it to the one step tried.
#pragma once

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace tallyra::test {

class FicheroIlegible {
public:
    explicit FicheroIlegible(std::filesystem::path file) : file_(std::move(file)) {
        struct stat st {};
        if (::stat(file_.c_str(), &st) == 0) mode_ = st.st_mode & 07777;
        ::chmod(file_.c_str(), S_IWUSR);
        if (::geteuid() != 0) return;
        for (std::filesystem::path d = file_.parent_path(); !d.empty() && d != d.root_path(); d = d.parent_path())
            if (::stat(d.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH)) {
                folders_.emplace_back(d, st.st_mode & 07777);
                ::chmod(d.c_str(), (st.st_mode & 07777) | S_IXOTH);
            }
        // Group first: nobody in root's group, so that the folders' bits for others apply.
        ::setfsgid(65534);
        ::setfsuid(65534);
        nobody_ = ::setfsuid(65534) == 65534;
    }
    ~FicheroIlegible() {
        if (nobody_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
        for (const auto& [d, mode] : folders_) ::chmod(d.c_str(), mode);
        ::chmod(file_.c_str(), mode_);
    }
    FicheroIlegible(const FicheroIlegible&) = delete;
    FicheroIlegible& operator=(const FicheroIlegible&) = delete;

    // Whether the file really cannot be read now.
    bool ilegible() const {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return true;
        ::close(fd);
        return false;
    }

private:
    std::filesystem::path file_;
    mode_t mode_ = 0600;
    std::vector<std::pair<std::filesystem::path, mode_t>> folders_;
    bool nobody_ = false;
};

}  // namespace tallyra::test
