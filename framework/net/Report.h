#pragma once
#include <string>

#include "platform/Http.h"
#include "platform/Sequence.h"

namespace com::zelkora {

// A request that brought no reply: still under way when its wait ended, or ended without an
// answer (no network, refused, timed out, cut short, too large). An HTTP error status is a reply.
bool noReply(const platform::HttpRequest& request);

// Sends a report to the house server and waits for its end; the reply is never read. One that
// brings no reply logs "cannt load confstring".
platform::Sequence sendReport(std::string url);

}  // namespace com::zelkora
