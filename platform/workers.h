#ifndef PLATFORM_WORKERS_H
#define PLATFORM_WORKERS_H

// Jobs that run at the same time, each in a child process of its own, each
// telling the caller what it does in lines of text through a pipe of its
// own. A child is made by fork, so it starts with everything the caller
// had set up (parsed options, loaded files, a test's in-process devices and
// clock) and keeps its process-wide state to itself.
//
//   platform::Workers workers;
//   workers.start([](platform::Workers::Pipe &pipe) { pipe.send("hello"); return 0; });
//   workers.run([](size_t job, const std::string &line) { ... },
//               [](size_t job, int status) { ... });
//
// In a child, SIGINT and SIGTERM have their default action until the job
// sets its own, SIGPIPE is ignored (a job whose caller has gone carries on
// to its end), and the child ends with _exit and the job's result: nothing
// the caller set to run at exit runs there. From the first start until run
// returns, SIGINT and SIGTERM that reach the caller are passed on to every
// job still running, and do not end the caller.

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

class Workers {
  public:
    // A job's end of its pipe.
    class Pipe {
      public:
        explicit Pipe(int fd) : fd_(fd) {}
        // Sends one line (a line end is added; the line holds none). A line
        // the caller no longer reads is dropped.
        void send(const std::string &line);

      private:
        int fd_;
    };
    using Job = std::function<int(Pipe &)>;

    Workers() = default;
    // Waits for every job still running (after run, none is).
    ~Workers();
    Workers(const Workers &) = delete;
    Workers &operator=(const Workers &) = delete;

    // Starts `job` in a child of its own; its index is the number of jobs
    // started before it. False when no child could be made.
    bool start(const Job &job);

    // Until every job has ended: calls `line` with each line a job sends,
    // in the order that job sent them, and `ended` once a job's pipe has
    // closed and its child has exited, with its exit code (128 + the signal
    // when a signal ended it). Sleeps in between.
    void run(const std::function<void(std::size_t, const std::string &)> &line,
             const std::function<void(std::size_t, int)> &ended);

  private:
    struct Child {
        pid_t pid = -1;
        int fd = -1;  // the read end of its pipe; -1 once it has closed
        std::string partial;
    };
    // Reads what child i has sent; false once its pipe has closed.
    bool take(Child &child, std::size_t i,
              const std::function<void(std::size_t, const std::string &)> &line);
    void stopForwarding();

    std::vector<Child> children_;
    bool forwarding_ = false;
};

}  // namespace platform

#endif
