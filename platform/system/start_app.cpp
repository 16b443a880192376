// WinStartApp: a program started with posix_spawn in a session of its own, and a small
// thread per program that waits for its end, so no finished child is left as a zombie.
#include "system/start_app.h"

#include "kernel/kernel.h"
#include "pm/shl.h"
#include "pm/win.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace apps {

namespace {

    bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    // "C:\MAIL\READER.EXE" or "\MAIL\READER.EXE": a name in the kernel's file-name view.
    bool is_os2_name(std::string_view name)
    {
        bool drive = name.size() >= 2 && name[1] == ':'
            && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
        return drive || (!name.empty() && name[0] == '\\');
    }

    // The host path to start or to work in; a relative path is taken from the caller's directory,
    // as the child changes its own before it starts the program.
    bool host_path(std::string_view name, std::string& out)
    {
        if (is_os2_name(name)) {
            std::string owned(name);
            return kernel::current().host_path_of(owned.c_str(), out) == NO_ERROR;
        }
        out = name;
        if (out.find('/') != std::string::npos && out[0] != '/') {
            char cwd[4096];
            if (getcwd(cwd, sizeof cwd))
                out = std::string(cwd) + "/" + out;
        }
        return true;
    }

    int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

    void reap(pid_t pid, HWND notify)
    {
        std::thread([pid, notify] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
            if (notify)
                WinPostMsg(notify, WM_APPTERMINATENOTIFY, MPFROMLONG(static_cast<ULONG>(pid)),
                    MPFROMLONG(static_cast<ULONG>(exit_code(status))));
        }).detach();
    }

    // The child starts with the signals at their defaults (the bar ignores SIGPIPE) and in a
    // session of its own, so the bar's terminal and its end do not reach it.
    int spawn(
        std::string const& path, std::vector<std::string> const& arguments, std::string const& directory, pid_t& pid)
    {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (auto const& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        if (!directory.empty())
            posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        sigset_t signals;
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
        bool const on_path = path.find('/') == std::string::npos;
        int rc = on_path ? posix_spawnp(&pid, path.c_str(), &actions, &attributes, argv.data(), environ)
                         : posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return rc;
    }

}

std::vector<std::string> split_parameters(std::string_view text)
{
    std::vector<std::string> arguments;
    std::string current;
    bool in_argument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            std::size_t n = 0;
            while (i + n < text.size() && text[i + n] == '\\')
                ++n;
            bool before_quote = i + n < text.size() && text[i + n] == '"';
            current.append(before_quote ? n / 2 : n, '\\');
            if (before_quote && n % 2 == 1) {
                current += '"';
                ++n;
            }
            i += n - 1;
            in_argument = true;
        } else if (c == '"') {
            quoted = !quoted;
            in_argument = true;
        } else if (is_blank(c) && !quoted) {
            if (in_argument)
                arguments.push_back(std::move(current));
            current.clear();
            in_argument = false;
        } else {
            current += c;
            in_argument = true;
        }
    }
    if (in_argument)
        arguments.push_back(std::move(current));
    return arguments;
}

}

// The application handle is the child's process id. pszEnvironment is not used: the program
// gets the caller's environment.
HAPP WinStartApp(HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams, PVOID, ULONG)
{
    using namespace apps;
    if (!pDetails)
        return NULLHANDLE;
    PCSZ name = pDetails->pszExecutable ? pDetails->pszExecutable : "";
    std::string text = pDetails->pszParameters ? pDetails->pszParameters : "";
    if (pszParams)
        text = text + " " + pszParams;
    std::string path;
    std::string directory;
    int rc = ENOENT;
    pid_t pid = 0;
    if (host_path(name, path) && (!pDetails->pszStartupDir || host_path(pDetails->pszStartupDir, directory)))
        rc = spawn(path, split_parameters(text), directory, pid);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start \"%s\": %s\n", name, std::strerror(rc));
        return NULLHANDLE;
    }
    reap(pid, hwndNotify);
    return static_cast<HAPP>(pid);
}
