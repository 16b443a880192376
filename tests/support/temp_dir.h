// A fresh temporary directory for one test; the test may enter it, and it is removed after.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

// Makes a uniquely named directory on construction and deletes it with its contents on
// destruction. A test may make it the working directory; the previous one is then restored before
// the removal.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the unique name over the X's in place, so it needs a writable string.
        std::string templ = (std::filesystem::temp_directory_path() / "orvel-test-XXXXXX").string();
        if (!mkdtemp(templ.data()))
            throw std::system_error(errno, std::generic_category(), "cannot make a temporary directory from " + templ);
        m_path = templ;
        m_previous = std::filesystem::current_path().string();
    }
    ~TempDir()
    {
        if (m_entered)
            std::filesystem::current_path(m_previous);
        std::error_code ignored;
        // A test may have taken away its own access to the directory, which would make the removal
        // fail.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::string const& path() const { return m_path; }
    void enter()
    {
        std::filesystem::current_path(m_path);
        m_entered = true;
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order; sorting lets tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
    std::string m_previous;
    bool m_entered { false };
};
