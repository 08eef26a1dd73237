#pragma once
// Process-wide monotonic clock: seconds since the first call in this process.
double PlatformNow();
