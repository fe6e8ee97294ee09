#!/usr/bin/env bash
# Shows the end of the console of the test run's guest, if it has one: the
# kernel's messages, a panic among them.
# Usage: console-tail.sh STATE
console=$1/guest/console.log
[ -f "$console" ] || exit 0
echo "The guest's console ($console) ends:"
tail -n 20 "$console"
