// Started by the launch benchmark: tells it that it runs by writing one byte into the FIFO named
// by its first argument, then ends. Never blocks: the benchmark holds the FIFO open for reading
// before starting it, and a FIFO that nobody reads any more is of no use to wait for.
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const int fifo = open(argv[1], O_WRONLY | O_NONBLOCK);
    if (fifo < 0)
        return 3;
    const char byte = 1;
    const bool written = write(fifo, &byte, 1) == 1;
    close(fifo);
    return written ? 0 : 4;
}
