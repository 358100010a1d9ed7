/* Timing and order statistics shared by the C benchmark programs. */
#pragma once

#include <stdlib.h>
#include <time.h>

static inline double now_us(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static inline int compare_doubles(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

/* The value at fraction (0 to 1) of values, sorted in place, by nearest rank; the middle of the
 * two middle values for the median of an even count. */
static inline double rank(double *values, int count, double fraction)
{
    qsort(values, (size_t)count, sizeof *values, compare_doubles);
    if (fraction == 0.5 && count % 2 == 0)
        return (values[count / 2 - 1] + values[count / 2]) / 2;
    int index = (int)(fraction * count + 0.999999) - 1;
    return values[index < 0 ? 0 : index];
}

static inline double median(double *values, int count)
{
    return rank(values, count, 0.5);
}
