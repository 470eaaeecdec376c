/*
 * Sends a GET from a coroutine and logs a line when noReply finds no answer.
 */
#include "framework/net/Report.h"

#include "platform/Log.h"

namespace com::zelkora {

bool noReply(const platform::HttpRequest& request) { return !request.done() || request.status() == 0; }

// url is taken by value so that the coroutine frame owns its text.
platform::Sequence sendReport(std::string url) {
    auto request = platform::HttpRequest::get(url);
    co_await request->wait();
    if (noReply(*request)) platform::Log::info("cannt load confstring");
}

}  // namespace com::zelkora
