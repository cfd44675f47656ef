// The least a door can do at the end of a call, for door_end_bench to
// measure vek_door beside: on the line fd:N of VEK_COM1 it writes the
// prompt, reads until the caller's Enter or the end of the line, writes
// EXITINFO.BBS back (the bytes it read), says goodbye after an Enter, and
// exits. No queues, no waits, nothing else.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string ReadWhole(const char* name) {
  std::string bytes;
  const int fd = open(name, O_RDONLY);
  if (fd < 0) return bytes;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

void WriteWhole(const char* name, const std::string& bytes) {
  const int fd = open(name, O_WRONLY);
  if (fd < 0) return;
  if (write(fd, bytes.data(), bytes.size()) < 0) {
  }
  close(fd);
}

void Send(int fd, const char* text) {
  if (write(fd, text, std::strlen(text)) < 0) {
  }
}

}  // namespace

int main() {
  const char* endpoint = std::getenv("VEK_COM1");
  if (!endpoint || std::strncmp(endpoint, "fd:", 3) != 0) return 2;
  const int line = std::atoi(endpoint + 3);
  const std::string exit_info = ReadWhole("EXITINFO.BBS");
  Send(line, "Press [Enter] to continue:");
  bool enter = false;
  char c = 0;
  while (!enter && read(line, &c, 1) == 1) enter = c == '\r';
  WriteWhole("EXITINFO.BBS", exit_info);
  if (enter) Send(line, "Now returning to the board");
  close(line);
  return 0;
}
