// The installed case: the whole program run by an ordinary user from a
// folder that user cannot write, as under /usr/bin, pointed at the service
// by the user's placewise.conf. The working files go to the user's private
// folder under XDG_RUNTIME_DIR, none beside the program, and "Exit" removes
// them. Run by root, the program runs as nobody (setpriv); run by anyone
// else, as that user from a read-only folder.
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "driven_program.hpp"
#include "raceview_test_support.hpp"

using namespace placewise;
using namespace placewise::raceview_testing;

namespace {

constexpr uid_t kNobody = 65534;
const QStringList kWorkingFiles = {"access.html", "test.html", "iFrame_page.html", "adsbase.html"};

bool giveTo(const QString& path, uid_t user) {
  return ::chown(QFile::encodeName(path).constData(), user, user) == 0;
}

struct stat statusOf(const QString& path) {
  struct stat info {};
  ::lstat(QFile::encodeName(path).constData(), &info);
  return info;
}

// The program's folder, read-only to everyone (even its owner, unless root),
// and the user's own folder, which serves as runtime folder and holds home.
class UserRun {
 public:
  UserRun() : binary_(QDir(programDir_.path()).filePath("placewise")), user_(::geteuid() == 0 ? kNobody : ::geteuid()) {
    copyProgram(QStringLiteral(PLACEWISE_DRIVEN_PROGRAM), binary_);
    copyProgram(QStringLiteral(PLACEWISE_PAGE_WORKER), QDir(programDir_.path()).filePath("placewise-page-worker"));
    QFile::setPermissions(programDir_.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QDir(userDir_.path()).mkpath("home/.config/placewise");
  }

  // The user's settings file naming `baseUrl` as service and web site; then
  // the user's folder and everything in it is given to the user.
  void configure(const QString& baseUrl) const {
    QFile conf(home() + "/.config/placewise/placewise.conf");
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(("[General]\nServiceBaseUrl=" + baseUrl + "\nSiteBaseUrl=" + baseUrl + "/site/\n").toUtf8());
    conf.close();
    if (user_ == ::geteuid()) return;
    for (const QString& path : {userDir_.path(), home(), home() + "/.config", home() + "/.config/placewise",
                                conf.fileName()})
      QVERIFY(giveTo(path, user_));
  }

  ~UserRun() { QFile::setPermissions(programDir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }

  // Copied in runnable by every user: the twin and its page worker beside it.
  static void copyProgram(const QString& from, const QString& to) {
    QFile::copy(from, to);
    QFile::setPermissions(to, QFile::permissions(from) | QFile::ReadOther | QFile::ExeOther);
  }

  uid_t user() const { return user_; }
  QString programFolder() const { return programDir_.path(); }
  QString perUserFolder() const { return QDir(userDir_.path()).filePath("placewise"); }
  QString home() const { return QDir(userDir_.path()).filePath("home"); }

  // The command line that runs the twin as the user.
  QStringList commandLine() const {
    if (user_ == ::geteuid()) return {binary_};
    const QString id = QString::number(user_);
    return {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--", binary_};
  }

  // Why this machine cannot run the case, if it cannot.
  QString obstacle() const {
    QStringList check = commandLine();
    check.removeLast();
    check << "/bin/sh" << "-c" << R"(test -x "$1" && ! touch "$2/probe" 2>/dev/null && test -w "$3")" << "sh"
          << binary_ << programFolder() << userDir_.path();
    if (QProcess::execute(check.takeFirst(), check) != 0)
      return "the user cannot run the program, or can write its folder, or cannot write its own (" +
             commandLine().join(' ') + ")";
    return {};
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("PLACEWISE_DRIVEN_BASE_URL");
    env.insert("XDG_RUNTIME_DIR", userDir_.path());
    env.insert("HOME", home());
    env.insert("XDG_CONFIG_HOME", home() + "/.config");
    env.remove("XDG_CACHE_HOME");
    return env;
  }

 private:
  QTemporaryDir programDir_;
  QTemporaryDir userDir_;
  QString binary_;
  uid_t user_;
};

}  // namespace

class UserFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void readOnlyProgramFolderPutsWorkingFilesInTheUsersFolder() {
    demo::DemoServer server;
    demo::ServerOptions options;
    options.today = kRaceDay;
    server.start(options);
    const UserRun run;
    run.configure(QString::fromStdString(server.baseUrl()));
    if (const QString obstacle = run.obstacle(); !obstacle.isEmpty()) QSKIP(qPrintable(obstacle));
    const std::vector<RunnerRow> runners = expectedRunnerRows(demo::generateDay(kRaceDay).meetings.front().races[0]);

    QStringList command = run.commandLine();
    DrivenProgram program(command.takeFirst(), command, run.environment(), run.home());
    QVERIFY(program.waitFor("painted frmSplash"));
    QVERIFY(program.command("agree"));
    QVERIFY(program.command("download"));
    QVERIFY(program.command("race 1"));
    QCOMPARE(program.rows("lstRaces"), texts(runners));

    const struct stat folder = statusOf(run.perUserFolder());
    QVERIFY(S_ISDIR(folder.st_mode));
    QCOMPARE(folder.st_mode & 07777, 0700u);
    QCOMPARE(folder.st_uid, run.user());
    for (const QString& file : kWorkingFiles)
      QVERIFY2(QFile::exists(QDir(run.perUserFolder()).filePath(file)), qPrintable(file));
    QCOMPARE(QDir(run.programFolder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"placewise", "placewise-page-worker"}));

    program.process().write("exit\n");
    QVERIFY(program.process().waitForFinished(10'000));
    QCOMPARE(program.process().exitCode(), 0);
    for (const QString& file : kWorkingFiles)
      QVERIFY2(!QFile::exists(QDir(run.perUserFolder()).filePath(file)), qPrintable(file));
  }
};

QTEST_GUILESS_MAIN(UserFolderTest)
#include "user_folder_test.moc"
