// Connections the HTTP library has not seen: their head is arriving. The
// HTTP thread reads each head itself, without taking it from the socket,
// answers the framing the library would refuse, and hands the connection to
// the library once the head is whole and passed. HTTP thread only.
#pragma once

#include <chrono>

#include "local_api/inbox_router.h"
#include "local_api/inbox_server_state.h"

namespace kovrel {

// Closes a connection the library never had and gives back its budget.
void close_unseen(InboxServer& s, Conn& c);
// Reads and drops what the client has sent; false when it has closed.
bool drain(int fd);
// Answers a connection from its head, before the library has seen it, and
// lets it linger until the client closes (or kLinger has passed).
void answer_unseen(InboxServer& s, Conn& c, const InboxAnswer& a);
// Looks at what has arrived of the head, without taking it from the socket.
void look(InboxServer& s, Conn& c, std::chrono::steady_clock::time_point now);
// The accepted connections join the HTTP thread, their heads still to come.
void take_connections(InboxServer& s);
// The heads with news since the last round.
void read_heads(InboxServer& s);

}  // namespace kovrel
