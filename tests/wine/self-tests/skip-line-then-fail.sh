#!/usr/bin/env bash
# A Wine test program that prints a line saying it skips, then fails. It stands for a test program of the product, which knows nothing of
# the tier, and so sources no lib.sh.
echo "Wine tests skipped: this line must not make a failed test a skipped one"
exit 1
