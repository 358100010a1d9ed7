// Started by the tests as a program: writes what it was given to the file named by the
// environment variable PELLUMO_ARGDUMP, one item a line. With the argument "sleep" it writes
// "started", sleeps two seconds and writes "done".
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The descriptors open at start, but for the one used to list them.
std::string openDescriptors()
{
    std::string list;
    DIR *folder = opendir("/proc/self/fd");
    if (!folder)
        return "(unknown)";
    while (const dirent *entry = readdir(folder)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(folder))
            continue;
        list += list.empty() ? "" : " ";
        list += entry->d_name;
    }
    closedir(folder);
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string descriptors = openDescriptors();
    const char *path = std::getenv("PELLUMO_ARGDUMP");
    if (!path)
        return 2;
    const std::string temporary = std::string(path) + ".part";
    FILE *out = std::fopen(temporary.c_str(), "w");
    if (!out)
        return 3;
    char cwd[4096] = "";
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    std::fprintf(out, "pid=%d\nown session=%d\ncwd=%s\n", int(getpid()), getsid(0) == getpid(),
                 cwd);
    const char *probe = std::getenv("PELLUMO_PROBE");
    const char *startup = std::getenv("DESKTOP_STARTUP_ID");
    const char *token = std::getenv("XDG_ACTIVATION_TOKEN");
    std::fprintf(out, "probe=%s\nstartup id=%s\ntoken=%s\n", probe ? probe : "(none)",
                 startup ? startup : "(none)", token ? token : "(none)");
    char byte;
    std::fprintf(out, "stdin at end=%d\n", read(STDIN_FILENO, &byte, 1) == 0);
    std::fprintf(out, "descriptors=%s\n", descriptors.c_str());
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "arg=%s\n", argv[i]);
    const bool sleepy = argc > 1 && std::strcmp(argv[1], "sleep") == 0;
    if (sleepy)
        std::fprintf(out, "started\n");
    std::fclose(out);
    // Renamed into place whole, so that the test never reads half a file.
    std::rename(temporary.c_str(), path);
    if (sleepy) {
        sleep(2);
        FILE *more = std::fopen(path, "a");
        std::fprintf(more, "done\n");
        std::fclose(more);
    }
    return 0;
}
