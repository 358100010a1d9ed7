// The other end of the launcher's socket, for the tests to run as another user.
//   socketpeer listen PATH   listens at PATH, says "listening", then for each connection says
//                            "connection", what it received, and answers "ok"
//   socketpeer send PATH     connects to PATH, sends "activate" with a token, says the answer
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[2], sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const auto *where = reinterpret_cast<const sockaddr *>(&address);
    if (std::string(argv[1]) == "listen") {
        umask(0);
        if (bind(fd, where, sizeof address) != 0 || listen(fd, 16) != 0)
            return 1;
        std::printf("listening\n");
        std::fflush(stdout);
        for (int client; (client = accept(fd, nullptr, nullptr)) >= 0; close(client)) {
            char buffer[4096];
            const ssize_t got = read(client, buffer, sizeof buffer);
            std::printf("connection %.*s\n", int(got > 0 ? got : 0), buffer);
            std::fflush(stdout);
            (void)!write(client, "ok\n", 3);
        }
        return 0;
    }
    if (connect(fd, where, sizeof address) != 0)
        return 1;
    const char request[] = "activate\nXDG_ACTIVATION_TOKEN=stranger\n\n";
    (void)!send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
    char buffer[64];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    std::printf("answer %.*s\n", int(got > 0 ? got : 0), buffer);
    return 0;
}
