#pragma once
// The flows of the GUI's requests to its servers. A flow is what the program sends for one thing the user
// asked for: the start, a menu choice, the Retry of an error dialog. Each request waits for its answer
// within its own limit; when one request of a flow fails by time (nothing came, or not the whole answer,
// within that limit), its server is taken as gone for the rest of the flow: the flow's further requests
// to that server end at once as a lost connection instead of each waiting out its own limit, and the
// server hears of the failure once, in a client event sent without waiting. A server is the scheme, host
// and port of an address. The next flow asks every server again. GUI thread only.

class QUrl;

namespace ZorivanLorix {
namespace ServerFlow {

// Begins a new flow: nothing learned in the ones before holds. Called where a request of the user begins:
// in the shell's wiring, for the requests it connects and the shell's own, and where an error dialog's
// Retry or the language page's hand-over to the program's update check is handled.
void begin();
// The current flow's number, which a request keeps from its start.
int current();
// A request sent in `flow` to that address failed by time. Only a request of the current flow counts: one
// that outlived its flow tells nothing of the flow the user has started since.
void failedByTime(const QUrl& address, int flow);
// Whether a request of the current flow to that address's server failed by time.
bool isGone(const QUrl& address);
// Whether a client event may go to that address's server now: always while the server is not gone; once
// (the event that tells of the failure) when it is.
bool takeEventTurn(const QUrl& address);

} // namespace ServerFlow
} // namespace ZorivanLorix
