// Started by the launch benchmark: tells it that it runs by opening the FIFO named by its first
// argument for writing, then ends.
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const int fifo = open(argv[1], O_WRONLY);
    if (fifo < 0)
        return 3;
    const char byte = 1;
    const bool written = write(fifo, &byte, 1) == 1;
    close(fifo);
    return written ? 0 : 4;
}
