// A copy of the driven program twin in a child process: started from its own
// temporary application folder against a given service, with its own lock
// folder, and spoken to one command line at a time.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

namespace placewise::raceview_testing {

// The program's folder for one run: the twin copied in, so that the working
// files it keeps beside itself land here; and a folder for the single-copy
// lock, apart from any other copy on the machine.
struct ProgramFolder {
  QTemporaryDir appDir;
  QTemporaryDir lockDir;
  QString binary;

  // The program's page worker goes beside it, as in a folder of its own.
  explicit ProgramFolder(const QString& twin) : binary(QDir(appDir.path()).filePath("placewise")) {
    copyProgram(twin, binary);
    copyProgram(QStringLiteral(PLACEWISE_PAGE_WORKER), path(QStringLiteral("placewise-page-worker")));
  }

  static void copyProgram(const QString& from, const QString& to) {
    QFile::copy(from, to);
    QFile::setPermissions(to, QFile::permissions(from));
  }

  QString path(const QString& name) const { return QDir(appDir.path()).filePath(name); }
};

class DrivenProgram {
 public:
  DrivenProgram(const ProgramFolder& folder, const QString& baseUrl) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLACEWISE_DRIVEN_BASE_URL", baseUrl);
    env.insert("XDG_RUNTIME_DIR", folder.lockDir.path());
    start(folder.binary, {}, env, folder.appDir.path());
  }

  // `program` with `arguments`, for a launcher such as setpriv ahead of the
  // twin, in `env`.
  DrivenProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                const QString& workingDirectory) {
    start(program, arguments, env, workingDirectory);
  }

  ~DrivenProgram() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }

  QProcess& process() { return process_; }

  // The next line the program prints, within `ms`; nothing when none comes.
  std::optional<QString> nextLine(int ms = 60'000) {
    const QDeadlineTimer deadline(ms);
    while (!process_.canReadLine()) {
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return std::nullopt;
      process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return QString::fromUtf8(process_.readLine()).chopped(1);
  }

  // Waits for a line equal to `line`, passing over others.
  bool waitFor(const QString& line, int ms = 60'000) {
    while (const auto next = nextLine(ms))
      if (*next == line) return true;
    return false;
  }

  // Sends a command; the lines it answered before "ok", or nothing on an
  // error or no answer.
  std::optional<QStringList> command(const QString& line, int ms = 60'000) {
    process_.write((line + '\n').toUtf8());
    QStringList answer;
    while (const auto next = nextLine(ms)) {
      if (*next == "ok") return answer;
      if (next->startsWith("error")) return std::nullopt;
      answer << *next;
    }
    return std::nullopt;
  }

  // The rows of a list, each as its column texts.
  std::optional<QList<QStringList>> rows(const QString& list) {
    const auto answer = command("rows " + list);
    if (!answer) return std::nullopt;
    QList<QStringList> rows;
    for (const QString& line : *answer)
      if (line.startsWith("row\t")) rows << line.mid(4).split('\t');
    return rows;
  }

 private:
  void start(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
             const QString& workingDirectory) {
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setWorkingDirectory(workingDirectory);
    process_.start(program, arguments);
  }

  QProcess process_;
};

}  // namespace placewise::raceview_testing
