// One accepted connection of the inbox server as the HTTP library reads and
// writes it, with the server's time limits: the request must arrive whole
// within `whole_request` of the start, with no pause longer than `idle`
// between its bytes, so a client that drips its headers or its body is
// dropped; each write waits at most `write` for room.
#pragma once

#include <httplib.h>

#include <array>
#include <chrono>

namespace kovrel {

struct ConnectionLimits {
  std::chrono::milliseconds whole_request;
  std::chrono::milliseconds idle;
  std::chrono::milliseconds write;
};

class ConnectionStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;
  ConnectionStream(int fd, const ConnectionLimits& limits);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;  // all of it, or -1
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

  // A read was refused because a time limit had passed.
  bool timed_out() const { return timed_out_; }
  // The client has closed its side, or the connection failed.
  bool client_gone() const;
  // Ends the connection: sends the end of the answer, then reads and drops
  // what the client still sends (briefly), so an answer given before the
  // whole body was read (or a time limit passed) is not lost to a reset.
  void close();

 private:
  bool wait_readable() const;

  int fd_;
  Clock::time_point deadline_;
  ConnectionLimits limits_;
  mutable bool timed_out_ = false;
  std::array<char, 4096> buf_{};
  size_t off_ = 0, len_ = 0;
};

}  // namespace kovrel
