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
        m_fd = open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
    // waited for once: the FIFO is opened afresh for the next (its writer waits for a reader).
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        pollfd fd { m_fd, POLLIN, 0 };
        bool ran = m_fd >= 0 && poll(&fd, 1, static_cast<int>(limit.count())) == 1 && (fd.revents & POLLIN);
        if (ran) {
            close(m_fd);
            m_fd = open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
        return ran;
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
