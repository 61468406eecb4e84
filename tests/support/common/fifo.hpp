#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace support {

// Holds a FIFO open for reading (without waiting for a writer) for its life,
// so that code which wrongly opens the FIFO for writing gets through at once
// and the test fails on what it checks instead of hanging.
class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& fifo) : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {}
    ~FifoReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // Whether anything was written into the FIFO.
    bool written() const {
        char byte = 0;
        return fd_ >= 0 && ::read(fd_, &byte, 1) == 1;
    }

private:
    int fd_;
};

}  // namespace support
