// A small program for launch tests: it writes its working directory and then its arguments,
// one a line, to a file, and then a byte to a FIFO, so a test can wait for it without sleeping.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class RecordingProgram {
public:
    // Everything lives in dir, a directory the test owns.
    explicit RecordingProgram(std::string const& dir)
        : m_path(dir + "/record.sh")
        , m_record(dir + "/record")
        , m_fifo(dir + "/done")
    {
        std::ofstream(m_path) << "#!/bin/sh\n"
                              << "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << m_record
                              << "'\nprintf x > '" << m_fifo << "'\n";
        chmod(m_path.c_str(), 0755);
        mkfifo(m_fifo.c_str(), 0600);
        // Read and write: a run's writer never waits for a reader, and no end of file comes
        // between runs, so each run leaves exactly one byte, taken by one wait().
        m_fd = open(m_fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~RecordingProgram()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    RecordingProgram(RecordingProgram const&) = delete;
    RecordingProgram& operator=(RecordingProgram const&) = delete;

    std::string const& path() const { return m_path; }

    // True once the program has run to its end, false when limit passed first. Each run is
    // waited for once: each takes the one byte a run leaves.
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        pollfd fd { m_fd, POLLIN, 0 };
        if (m_fd < 0 || poll(&fd, 1, static_cast<int>(limit.count())) != 1 || !(fd.revents & POLLIN))
            return false;
        char byte = 0;
        return read(m_fd, &byte, 1) == 1;
    }

    // The working directory, then one line per argument.
    std::vector<std::string> record() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_record);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string m_path;
    std::string m_record;
    std::string m_fifo;
    int m_fd { -1 };
};
