// Hooks that exist only in the stand-in, for tests that need the platform
// to misbehave.
#pragma once

// The next count allocations fail.
void FailNextAllocations(int count);
