#pragma once

namespace platform {

// Puts the calling thread below normal priority, so long background work (the first pass of
// a submission, a site database update) gives way to the window. Other threads keep theirs,
// and threads started later start at the starting thread's priority. Best effort: a system
// that refuses leaves the priority as it was.
void LowerThisThreadPriority();

// The calling thread's nice value (higher is lower priority).
int ThisThreadNice();

}  // namespace platform
