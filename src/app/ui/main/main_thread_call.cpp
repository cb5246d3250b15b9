#include "app/ui/main/main_thread_call.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <exception>

void CallOnThreadOf(QObject& target, const std::function<void()>& work,
                    const std::atomic<bool>* closing) {
    auto closed = [closing] { return closing && closing->load(); };
    if (closed())
        return;
    if (QThread::currentThread() == target.thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        &target,
        [&] {
            if (closed())
                return;
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}
