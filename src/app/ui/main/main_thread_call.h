#pragma once

#include <atomic>
#include <functional>

class QObject;

// Runs work on the thread of target and waits for it; an exception the work throws is thrown
// here. Called from target's own thread, the work simply runs. While closing is set the work
// is skipped, before and after the hop, so a window going away runs nothing more. The caller's
// thread must never be one the target's thread waits on without serving these calls.
void CallOnThreadOf(QObject& target, const std::function<void()>& work,
                    const std::atomic<bool>* closing = nullptr);
