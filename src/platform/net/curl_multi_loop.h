#pragma once

#include <curl/curl.h>

#include <functional>

namespace platform::net {

struct MultiRun {
    CURLcode code = CURLE_OK;
    bool done = false;     // the transfer ended by itself; code holds its result
    bool aborted = false;  // the abort check ended it
    bool stopped = false;  // the caller's own check between polls ended it
};

// Drives one easy handle on its multi handle until the transfer ends, `aborted` says so or
// `stop` (asked between polls, after `aborted`) ends it. The handle is added here and left on
// the multi handle for the caller to read and remove. A failing multi handle ends the run with
// CURLE_FAILED_INIT and its text in errorBuffer (CURL_ERROR_SIZE bytes).
MultiRun RunOnMulti(CURLM* multi, CURL* easy, char* errorBuffer,
                    const std::function<bool()>& aborted, const std::function<bool()>& stop = {});

}  // namespace platform::net
