#pragma once

// The tests' loopback HTTP server: the one the demo site server runs on too.
#include "tools/loopback/http_server.h"

namespace support {

using HttpTestServer = loopback::HttpServer;
using loopback::Base64;
using loopback::RecordedRequest;
using loopback::ScriptedReply;

}  // namespace support
