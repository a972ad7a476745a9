/* Times whole runs of a program: forks and execs it COUNT times with the
 * current environment, its standard output going to /dev/null, and prints
 * the median wall time, the mean wall time and the mean CPU time (user and
 * system) of one run in microseconds. The CPU time is the steadier figure on
 * a busy machine.
 * Usage: spawn_timer COUNT PROGRAM [ARGUMENT...] */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static int compare(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s COUNT PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    int count = atoi(argv[1]);
    if (count < 1)
        count = 1;
    double* times = malloc(sizeof(double) * (size_t)count);
    int null_fd = open("/dev/null", O_WRONLY);
    if (!times || null_fd < 0)
        return 2;
    double total = 0, cpu_total = 0;
    for (int run = -3; run < count; run++) { /* three runs warm the caches */
        double start = now_us();
        pid_t child = fork();
        if (child == 0) {
            dup2(null_fd, STDOUT_FILENO);
            execve(argv[2], argv + 2, environ);
            _exit(127);
        }
        int status = 0;
        struct rusage usage;
        if (child < 0 || wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fprintf(stderr, "%s failed (status %d)\n", argv[2], status);
            return 1;
        }
        double elapsed = now_us() - start;
        if (run >= 0) {
            times[run] = elapsed;
            total += elapsed;
            cpu_total += usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_sec * 1e6 +
                         usage.ru_stime.tv_usec;
        }
    }
    qsort(times, (size_t)count, sizeof(double), compare);
    printf("%.1f %.1f %.1f\n", times[count / 2], total / count, cpu_total / count);
    return 0;
}
