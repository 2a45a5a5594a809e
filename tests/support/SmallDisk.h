#pragma once

// A small file system of its own (tmpfs) that a test can fill up, to see
// what a full disk does. Mounting needs root: where it cannot mount, the
// test skips.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace encore::testing {

class SmallDisk {
public:
    explicit SmallDisk(size_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = std::string("cannot mount a small file system: ") + std::strerror(errno);
        }
    }
    ~SmallDisk()
    {
        if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return folder_.path(); }

    // Writes a file until the disk is full, as another program could, then
    // gives back `room` bytes.
    void Fill(off_t room = 0)
    {
        const std::string filler = (path() / "filler").string();
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::vector<char> block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        // The last few bytes of a page.
        while (::write(fd, block.data(), 1) > 0) {
        }
        if (room > 0) {
            const off_t size = ::lseek(fd, 0, SEEK_END);
            if (::ftruncate(fd, size > room ? size - room : 0) != 0) {
            }
        }
        ::close(fd);
    }
    // Gives the room back.
    void Free() { ::unlink((path() / "filler").c_str()); }

private:
    TempFolder folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace encore::testing
