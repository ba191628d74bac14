/*
 * Runs text through an external rustfmt over a pair of pipes and hands back what it prints. The
 * program is looked up first, then both pipes are made, the child is forked, the data is exchanged
 * and the child is reaped. Each process must close the pipe ends it does not use, since a reader
 * sees end of file only when no write end is left open. Failures are reported through a note and a
 * false result, so the caller can go on with its own text.
 */
#include "rustfmt.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

namespace tether::cli {

namespace {

// An empty PATH entry means the current directory, so `/a::/b` tries `/a`, `.` and `/b` in turn.
// An unset PATH is searched as one empty entry. Returns an empty string when nothing matches.
std::string find_on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (true) {
    const size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + std::string(program);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

// Writes `input` to `to_child` and reads `from_child` to its end, whichever
// is ready, so that neither side waits on a full pipe.
bool exchange(int to_child, int from_child, const std::string& input, std::string& output) {
  // poll() promises room for some bytes, not for all that remain; a blocking write could stall
  // here while the child waits for its output to be read.
  fcntl(to_child, F_SETFL, fcntl(to_child, F_GETFL) | O_NONBLOCK);
  size_t written = 0;
  if (input.empty()) {
    // Closing is what signals the end of input, so with nothing to send it happens at once.
    close(to_child);
    to_child = -1;
  }
  char buffer[65536];
  while (true) {
    pollfd fds[2] = {{from_child, POLLIN, 0}, {to_child, POLLOUT, 0}};
    if (poll(fds, to_child >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (to_child >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(to_child, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // A write error such as EPIPE ends the sending but not the reading; `written` then stays
      // short and the result is false.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        close(to_child);
        to_child = -1;
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = read(from_child, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0 && errno != EINTR) break;
      if (n > 0) output.append(buffer, static_cast<size_t>(n));
    }
  }
  if (to_child >= 0) close(to_child);
  close(from_child);
  return written == input.size();
}

}  // namespace

bool format_with_rustfmt(const std::string& text, std::string& formatted, std::string& note) {
  const std::string program = find_on_path("rustfmt");
  if (program.empty()) {
    note = "rustfmt is not on PATH; printing the output unformatted";
    return false;
  }
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0) {
    note = "cannot run rustfmt; printing the output unformatted";
    return false;
  }
  if (pipe(from_child) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    note = "cannot run rustfmt; printing the output unformatted";
    return false;
  }
  // Without this, a child that exits before reading everything would kill this process on the next
  // write. The setting is process-wide and outlasts this call.
  std::signal(SIGPIPE, SIG_IGN);
  const pid_t child = fork();
  if (child == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    close(to_child[0]);
    // If the child kept this write end, its own standard input would never reach end of file.
    close(to_child[1]);
    close(from_child[0]);
    close(from_child[1]);
    char* const argv[] = {const_cast<char*>("rustfmt"), const_cast<char*>("--edition"), const_cast<char*>("2021"),
                          nullptr};
    execv(program.c_str(), argv);
    // _exit() skips the exit handlers and stdio buffers copied from the parent, and 127 makes the
    // status check there fail.
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  if (child < 0) {
    close(to_child[1]);
    close(from_child[0]);
    note = "cannot run rustfmt; printing the output unformatted";
    return false;
  }
  std::string output;
  const bool sent = exchange(to_child[1], from_child[0], text, output);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!sent || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    note = "rustfmt failed; printing the output unformatted";
    return false;
  }
  formatted = std::move(output);
  return true;
}

}  // namespace tether::cli
