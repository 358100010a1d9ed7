/* Times programs from their start until they end, taking turns so that the machine's load weighs
 * on each alike: spawntime RUNS COMMAND... [-- COMMAND...]...
 * Prints, for each command, its median in microseconds; then, for each command after the first,
 * the median of its paired ratio to the last command of the same round. A command that fails
 * ends the benchmark. */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

#include "benchstats.h"

extern char **environ;

enum { MaxCommands = 8, MaxRuns = 1000 };

static double run(char **command)
{
    pid_t pid;
    const double start = now_us();
    if (posix_spawn(&pid, command[0], NULL, NULL, command, environ) != 0) {
        fprintf(stderr, "spawntime: cannot start %s\n", command[0]);
        exit(1);
    }
    int status;
    waitpid(pid, &status, 0);
    const double elapsed = now_us() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "spawntime: %s failed\n", command[0]);
        exit(1);
    }
    return elapsed;
}

static double times[MaxCommands][MaxRuns];
static double ratios[MaxRuns];

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const int runs = atoi(argv[1]);
    if (runs < 1 || runs > MaxRuns)
        return 2;
    char **commands[MaxCommands];
    int count = 0;
    commands[count++] = argv + 2;
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0 && count < MaxCommands) {
            argv[i] = NULL;
            commands[count++] = argv + i + 1;
        }
    }
    for (int c = 0; c < count; ++c)
        run(commands[c]); /* warm the caches */
    for (int r = 0; r < runs; ++r) {
        for (int c = 0; c < count; ++c)
            times[c][r] = run(commands[c]);
    }
    for (int c = 0; c < count - 1; ++c) {
        for (int r = 0; r < runs; ++r)
            ratios[r] = times[c][r] / times[count - 1][r];
        printf("%.1f ", median(ratios, runs));
    }
    for (int c = 0; c < count; ++c)
        printf("%.1f ", median(times[c], runs));
    printf("\n");
    return 0;
}
