#include "app/system_end.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <cerrno>
#include <csignal>

namespace placewise {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The handler may only do what is safe in a signal handler: it writes one
// byte into a socket pair whose other end the event loop watches.
int signalPipe[2] = {-1, -1};

extern "C" void onEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
  errno = saved;
}

void setHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

SystemEndWatch::SystemEndWatch(std::function<void()> end, QObject* parent) : QObject(parent), end_(std::move(end)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) == 0) {
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { signalArrived(); });
    for (int signal : kSignals) setHandler(signal, onEndSignal, SA_RESTART | SA_RESETHAND);
  }
  QCoreApplication::instance()->installEventFilter(this);
}

SystemEndWatch::~SystemEndWatch() {
  for (int signal : kSignals) setHandler(signal, SIG_DFL, 0);
  delete notifier_;
  for (int& fd : signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

// Several signals may have arrived since the last look: one end serves all.
void SystemEndWatch::signalArrived() {
  char bytes[16];
  while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
  }
  end_();
}

// The windowing system's quit (the session ending) comes as a spontaneous
// quit event; the program's own quit, after its last window closed, does not.
bool SystemEndWatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit || !event->spontaneous()) return false;
  end_();
  return true;
}

}  // namespace placewise
