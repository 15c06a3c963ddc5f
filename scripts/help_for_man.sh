#!/bin/sh
# What help2man reads for the manual page: the program's --help and --version, laid out the way
# help2man turns text into a manual page.
#     scripts/help_for_man.sh VEXO-BINARY --help|--version
# In the --help text: the first line goes (the page's NAME says it), each setting of the table
# becomes an option "-name=default" followed by its meaning, and the "read now" line goes: it
# tells which file the machine that builds the page happens to hold, not where vexo looks.
set -u
vexo=${1:?usage: help_for_man.sh VEXO-BINARY OPTION}
shift
text=$("$vexo" "$@") || exit 1
[ "${1:-}" = --help ] || { printf '%s\n' "$text"; exit 0; }
printf '%s\n' "$text" | sed -E \
    -e '1{/^vexo [^ ]*: /d}' \
    -e '/^  read now: /d' \
    -e 's/Default, then meaning:$/Each with its default:/' \
    -e '/Each with its default:$/,/^$/{s/^  ([a-z0-9_]+) +([^ ]+) +(.*)$/  -\1=\2  \3/;s/=\(empty\)  /=  /}'
