/*
 * xray: stands in for the Xray core on Linux machines.
 *
 * The client starts its core as `./xray-core/xray run -config FILE` and ends every core by the process
 * name "xray". The distribution ships a compatible proxy core under another name and with an older
 * command line, so this launcher drops the leading `run` and replaces itself with that core, started
 * through a link that carries the launcher's own name: the kernel names a process after the file it was
 * started from, so the core itself is the process named "xray" (or whatever name the launcher was
 * started under). Ending it by name then ends the core at once, with no process in between that could
 * outlive the signal and keep the listening port a moment longer.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <libgen.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Makes `link` point at `target`, replacing a stale link atomically; 0 on success. */
static int ensure_link(const char *target, const char *link) {
    char current[PATH_MAX];
    const ssize_t n = readlink(link, current, sizeof current - 1);
    if (n >= 0) {
        current[n] = '\0';
        if (strcmp(current, target) == 0)
            return 0;
    }
    char tmp[PATH_MAX];
    if (snprintf(tmp, sizeof tmp, "%s.%ld", link, (long)getpid()) >= (int)sizeof tmp)
        return -1;
    unlink(tmp);
    if (symlink(target, tmp) != 0)
        return -1;
    if (rename(tmp, link) != 0) {
        unlink(tmp);
        return -1;
    }
    return 0;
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
    for (int i = first; i < argc; ++i)
        args[i - first + 1] = argv[i];

    /* The link lives in a private folder beside the name the launcher was started under. */
    char self[PATH_MAX], self_dir[PATH_MAX], self_name[NAME_MAX + 1];
    snprintf(self, sizeof self, "%s", argv[0]);
    snprintf(self_dir, sizeof self_dir, "%s", dirname(self));
    snprintf(self, sizeof self, "%s", argv[0]);
    snprintf(self_name, sizeof self_name, "%s", basename(self));

    char link_dir[PATH_MAX], link[PATH_MAX];
    const int dir_ok = snprintf(link_dir, sizeof link_dir, "%s/.core", self_dir) < (int)sizeof link_dir;
    const int link_ok = snprintf(link, sizeof link, "%s/%s", link_dir, self_name) < (int)sizeof link;
    if (dir_ok && link_ok && (mkdir(link_dir, 0700) == 0 || errno == EEXIST) && ensure_link(core, link) == 0) {
        args[0] = link;
        execv(link, args);
        fprintf(stderr, "xray: cannot run %s through %s: %s\n", core, link, strerror(errno));
    }
    /* Still run the core under its own name rather than not at all. */
    args[0] = (char *)core;
    execv(core, args);
    fprintf(stderr, "xray: cannot run %s: %s\n", core, strerror(errno));
    return 127;
}
