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
#include "app/transfer_wait.hpp"
#include "service/addresses.hpp"
#include "service/background_fetch.hpp"
#include "service/html_document.hpp"
#include "service/load_notice.hpp"
#include "service/meeting_sheet_loader.hpp"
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
  if (!replaceFileWhole(file, bytes, error)) throw std::runtime_error(workingFileFailure(error, file.parent_path()));
}

std::string savedFileBytes(const QString& sData) { return toAnsi((sData + QStringLiteral("\r\n")).toStdU16String()); }

// The progress bar as a busy indicator for as long as it lives, drawn
// enabled (it takes no input) though the busy state disabled it; its range,
// value, state and visibility are put back afterwards for the steps that
// drive it. While the busy state's paints are held it is only due, and
// shows with the rest of the busy look: a quick transfer neither shows nor
// hides it.
class BusyIndicator {
 public:
  BusyIndicator(QProgressBar* bar, bool& due, bool showNow)
      : bar_(bar), due_(due), dueBefore_(due), minimum_(bar->minimum()), maximum_(bar->maximum()),
        value_(bar->value()), enabled_(bar->isEnabled()), visible_(bar->isVisibleTo(bar->parentWidget())) {
    bar_->setRange(0, 0);
    bar_->setEnabled(true);
    due_ = true;
    if (showNow) bar_->show();
  }
  // Hidden first: a shown bar repaints at once when its value changes.
  ~BusyIndicator() {
    due_ = dueBefore_;
    bar_->hide();
    bar_->setRange(minimum_, maximum_);
    bar_->setValue(value_);
    bar_->setEnabled(enabled_);
    bar_->setVisible(visible_);
  }
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

 private:
  QProgressBar* bar_;
  bool& due_;
  bool dueBefore_;
  int minimum_, maximum_, value_;
  bool enabled_, visible_;
};

}  // namespace

void frmParser::connectCancelKey() {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] { cancelTransfer(); });
}

void frmParser::cancelTransfer() {
  transferCancelled = true;
  if (trackFetch) trackFetch->cancel();
  if (loadedDocument) loadedDocument->cancel();
  if (wakeTransferWait) wakeTransferWait();
}

// The transfer wakes the wait when it ends, and so does a cancel (also the
// one of a window closing), so the wait ends at once. The wake-up of a wait
// this one runs inside is put back afterwards.
void frmParser::awaitTransfer(const std::function<bool()>& ended,
                              const std::function<void(std::function<void()>)>& wakeWhenEnded,
                              std::optional<std::chrono::steady_clock::time_point> deadline) {
  transferCancelled = false;
  bool done = false;
  const auto started = std::chrono::steady_clock::now();
  {
    const BusyIndicator busy(pgBar, busyBarDue, !busyPaints.holding());
    TransferWait wait;
    wakeWhenEnded(wait.wakeUp());
    const std::function<void()> outerWake = std::exchange(wakeTransferWait, wait.wakeUp());
    // A window closed (and not shown again) starts no further transfer.
    done = wait.run(ended, [this] { return transferCancelled || (windowClosed && !isVisible()); }, deadline);
    wakeTransferWait = outerWake;
  }
  lastTransferTime = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  if (!done) {
    cancelTransfer();
    throw TransferError(TransferError::Kind::Cancelled, "cancelled");
  }
}

bool frmParser::pageLoaded(const Text& page, const QString& address, const std::function<void()>& load) {
  try {
    load();
    lastLoadFailed = false;
    clearNotice();
    return true;
  } catch (const std::exception& e) {
    const auto* transfer = dynamic_cast<const TransferError*>(&e);
    if (transfer && transfer->kind() == TransferError::Kind::Cancelled) {
      showNotice(QString::fromStdU16String(cancelledLoadNotice(page)));
    } else {
      const std::string reason =
          loadFailureReason(e.what(), address.toStdString(), inetTrack.limits(), lastTransferTime);
      showNotice(QString::fromStdU16String(failedLoadNotice(page, reason)));
    }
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
    throw DocumentError("timed out: " + addressForDisplay(sFile.toStdString()));
  }
  if (loadedDocument->failed()) throw DocumentError(loadedDocument->failure());
  lblStatus->setText(QStringLiteral("Document completed"));
  QCoreApplication::processEvents();
  lblTitle->setText(QStringLiteral("Racecourse : ") + QString::fromStdU16String(loadedDocument->title()));
  QCoreApplication::processEvents();
  lblStatus->setText(QStringLiteral("Extracting links"));
  savedPagePath = appFilePath(QStringLiteral("test.html"));
  savedPageHtml = QString::fromStdU16String(loadedDocument->outerHTML());
  writeWorkingFile(savedPagePath, savedFileBytes(savedPageHtml));
  lblStatus->setText(QStringLiteral("Done"));
}

bool frmParser::saveFile(const QString& sFileName, const QString& sData) {
  return replaceFileWhole(std::filesystem::path(sFileName.toStdU16String()), savedFileBytes(sData));
}

}  // namespace placewise
