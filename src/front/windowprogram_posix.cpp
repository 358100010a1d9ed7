#include "windowprogram.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace WindowProgram {

namespace {

// This program's own path, links resolved, so that a link to it elsewhere still finds the
// window program.
std::string ownPath(const char *argv0)
{
    char buffer[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (size > 0)
        return std::string(buffer, size_t(size));
    return argv0 ? argv0 : "";
}

} // namespace

std::string find(const char *argv0, std::string *why)
{
    const std::string self = ownPath(argv0);
    const size_t slash = self.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : self.substr(0, slash);
    // In the build tree beside this program; installed, in libexec.
    const std::string beside = folder + "/" PELLUMO_WINDOW_NAME;
    const std::string installed = folder + "/" PELLUMO_WINDOW_FROM_BIN;
    for (const std::string &path : {beside, installed}) {
        if (::access(path.c_str(), F_OK) == 0)
            return path;
    }
    *why = "the window program " + installed + " is missing: " + std::strerror(ENOENT);
    return {};
}

void replaceWith(const std::string &path, char *argv[], std::string *why)
{
    ::execv(path.c_str(), argv);
    *why = "cannot run the window program " + path + ": " + std::strerror(errno);
}

long processId()
{
    return long(::getpid());
}

} // namespace WindowProgram
