/*
 * xray: stands in for the Xray core on Linux machines.
 *
 * The client starts its core as `./xray-core/xray run -config FILE` and ends every core with
 * `pkill -x xray`. The distribution ships a compatible proxy core under another name and with an older
 * command line, so this launcher drops the leading `run` and runs that core as its child. It stays the
 * parent, so the process the client sees is named `xray`; a signal to it is passed on, and the child is
 * told to stop if the launcher dies without passing one on (SIGKILL).
 */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

static volatile pid_t child = 0;

static void forward(int sig) {
    if (child > 0)
        kill(child, sig);
}

int main(int argc, char **argv) {
    const char *core = getenv("NORVEL_PROXY_CORE");
    if (core == NULL || *core == '\0')
        core = "/usr/bin/v2ray";

    int first = 1;
    if (argc > 1 && strcmp(argv[1], "run") == 0)
        first = 2;

    char **args = calloc((size_t)(argc - first + 2), sizeof(char *));
    if (args == NULL)
        return 1;
    args[0] = (char *)core;
    for (int i = first; i < argc; ++i)
        args[i - first + 1] = argv[i];

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = forward;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);
    sigaction(SIGHUP, &sa, NULL);

    const pid_t parent = getpid();
    child = fork();
    if (child < 0) {
        perror("xray: fork");
        return 1;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        execv(core, args);
        fprintf(stderr, "xray: cannot run %s: %s\n", core, strerror(errno));
        _exit(127);
    }

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
