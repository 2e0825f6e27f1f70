// The main window's page fetcher: a plain download stored line by line as a
// working file, a document load whose outer HTML is saved as test.html, and
// the file writer they share. Transfers run on threads of their own; the
// window keeps painting and handling its events while it waits for them,
// with the progress bar as a busy indicator. Escape cancels the wait.
#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QString>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "app/frmParser.hpp"
#include "app/load_wait.hpp"
#include "service/addresses.hpp"
#include "service/background_fetch.hpp"
#include "service/html_document.hpp"
#include "service/load_failure.hpp"
#include "service/load_notice.hpp"
#include "service/working_file.hpp"

namespace placewise {
namespace {

// Working files are bare names inside the application folder.
void requireBareFileName(const QString& filename) {
  if (filename.isEmpty() || filename == QLatin1String(".") || filename == QLatin1String("..") ||
      filename.contains(QLatin1Char('/')) || filename.contains(QLatin1Char('\\')))
    throw std::invalid_argument("not a bare file name: " + filename.toStdString());
}

// Writes a working file whole, or throws saying why as a punter would
// understand it: the disk, or the program's working folder, never the file.
void writeWorkingFile(const QString& path, const std::string& bytes) {
  const std::filesystem::path file(path.toStdU16String());
  std::error_code error;
  if (!replaceFileWhole(file, bytes, error))
    throw LoadError(FailureKind::NotSaved, workingFileFailure(error, file.parent_path()));
}

std::string savedFileBytes(const QString& sData) { return toAnsi((sData + QStringLiteral("\r\n")).toStdU16String()); }

}  // namespace

void frmParser::connectCancelKey() {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] { cancelTransfer(); });
}

void frmParser::cancelTransfer() {
  if (trackFetch) trackFetch->cancel();
  if (loadedDocument) loadedDocument->cancel();
  loadWait->cancel();
}

// A wait that ends as cancelled cancels what it waited for.
void frmParser::awaitTransfer(const std::function<bool()>& ended,
                              const std::function<void(std::function<void()>)>& wakeWhenEnded,
                              std::optional<std::chrono::steady_clock::time_point> deadline) {
  try {
    loadWait->await(ended, wakeWhenEnded, deadline);
  } catch (const TransferError&) {
    cancelTransfer();
    throw;
  }
}

bool frmParser::pageLoaded(const Text& page, const std::function<void()>& load) {
  try {
    load();
    lastLoadFailed = false;
    lblNotice->withdraw();
    return true;
  } catch (const LoadError& e) {
    if (e.kind() == FailureKind::Cancelled) lblNotice->say(QString::fromStdU16String(cancelledLoadNotice(page)));
    else lblNotice->say(QString::fromStdU16String(failedLoadNotice(page, loadFailureReason(e.failure()))));
  } catch (const std::exception& e) {
    lblNotice->say(QString::fromStdU16String(failedLoadNotice(page, e.what())));
  }
  lastLoadFailed = true;
  return false;
}

// The old file is replaced only after the fetch has succeeded, so a failed
// fetch leaves it as it was; a failed write leaves it too.
void frmParser::downloadTRACK(const QString& mUrl, const QString& filename) {
  requireBareFileName(filename);
  if (trackFetch) trackFetch->cancel();
  trackFetch = std::make_unique<BackgroundFetch>(mUrl.toStdString(), inetTrack.limits());
  awaitTransfer([this] { return trackFetch->ended(); },
                [this](std::function<void()> wake) { trackFetch->whenEnded(std::move(wake)); });
  const Text page = fromAnsi(trackFetch->body());
  trackFetch.reset();
  writeWorkingFile(appFilePath(filename), toAnsi(joinNonEmptyLines(page)));
}

// The load runs on the document's own thread. A document that does not
// complete within parseTimeLimitMs is a failure; so is a test.html that
// cannot be written, as the race view reads the page back from it.
void frmParser::Parse(const QString& sFile) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(parseTimeLimitMs);
  creatingDocument = std::make_unique<HtmlDocument>();
  loadedDocument = creatingDocument->createDocumentFromUrl(sFile.toStdString(), inetTrack.limits());
  awaitTransfer(
      [&] { return loadedDocument->readyState() == u"complete" || std::chrono::steady_clock::now() >= deadline; },
      [this](std::function<void()> wake) { loadedDocument->whenComplete(std::move(wake)); }, deadline);
  if (loadedDocument->readyState() != u"complete") {
    loadedDocument->cancel();
    throw DocumentError({FailureKind::TimedOut, static_cast<std::uint64_t>(parseTimeLimitMs), 0, "timed out"},
                        addressForDisplay(sFile.toStdString()));
  }
  if (loadedDocument->failed()) throw DocumentError(loadedDocument->failure());
  lblStatus->setText(QStringLiteral("Document completed"));
  QCoreApplication::processEvents();
  lblTitle->setText(QStringLiteral("Racecourse : ") + QString::fromStdU16String(loadedDocument->title()));
  QCoreApplication::processEvents();
  lblStatus->setText(QStringLiteral("Extracting links"));
  savedPagePath = appFilePath(QStringLiteral("test.html"));
  savedPageHtml = QString::fromStdU16String(loadedDocument->outerHTML());
  saveFile(savedPagePath, savedPageHtml);
  lblStatus->setText(QStringLiteral("Done"));
}

void frmParser::saveFile(const QString& sFileName, const QString& sData) {
  writeWorkingFile(sFileName, savedFileBytes(sData));
}

}  // namespace placewise
