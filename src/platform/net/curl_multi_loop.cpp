#include "platform/net/curl_multi_loop.h"

#include <cstdio>

namespace platform::net {

MultiRun RunOnMulti(CURLM* multi, CURL* easy, char* errorBuffer,
                    const std::function<bool()>& aborted, const std::function<bool()>& stop) {
    MultiRun run;
    curl_multi_add_handle(multi, easy);
    for (;;) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) {
            run.code = CURLE_FAILED_INIT;
            std::snprintf(errorBuffer, CURL_ERROR_SIZE, "%s", curl_multi_strerror(mc));
            return run;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                run.code = msg->data.result;
                run.done = true;
            }
        }
        if (run.done)
            return run;
        if (aborted()) {
            run.aborted = true;
            return run;
        }
        if (stop && stop()) {
            run.stopped = true;
            return run;
        }
        // Abort wakes this wait through curl_multi_wakeup.
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        if (aborted()) {
            run.aborted = true;
            return run;
        }
    }
}

}  // namespace platform::net
