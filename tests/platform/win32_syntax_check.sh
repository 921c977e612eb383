#!/bin/sh
# Compiles each Win32 file given with the mingw-w64 cross compiler, syntax only.
compiler=x86_64-w64-mingw32-g++
if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "SKIPPED: $compiler is not installed (scripts/setup installs g++-mingw-w64-x86-64)"
    exit 77
fi
status=0
for file in "$@"; do
    if "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror "$file"; then
        echo "ok: $file"
    else
        status=1
    fi
done
exit $status
