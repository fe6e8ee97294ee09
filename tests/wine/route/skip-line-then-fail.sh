#!/usr/bin/env bash
# A Wine test program that prints the line that once made a test skip, then fails.
echo "Wine tests skipped: this line must not make a failed test a skipped one"
exit 1
