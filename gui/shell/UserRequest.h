#pragma once
// A user's request: a new flow of server requests (ServerFlow.h) begins, and the request's work runs in
// it. Every request row of the wiring passes here, and so do the requests that reach the shell without a
// signal of its own: the start, a page's road into a choice (the menu table) or into the start's
// workflow, and the first start's steps. It lies below the wiring and the menu table, which both begin
// requests, so neither includes the other for it. A close that waits for the end of the busy state is
// dropped by a request (the Exit asked for again keeps it anew): it never comes after the request, and
// the flows it held go on.

#include <functional>

namespace ZorivanLorix {
namespace UserRequest {

void run(const std::function<void()>& work);

} // namespace UserRequest
} // namespace ZorivanLorix
