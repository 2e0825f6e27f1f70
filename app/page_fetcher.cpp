// The main window's page fetcher: a plain download stored line by line as a
// working file, a document load whose outer HTML is saved as test.html, and
// the file writer they share.
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <chrono>
#include <stdexcept>

#include "app/desktop_services.hpp"
#include "app/frmParser.hpp"
#include "service/html_document.hpp"

namespace placewise {
namespace {

// Working files are bare names inside the application folder.
void requireBareFileName(const QString& filename) {
  if (filename.isEmpty() || filename == QLatin1String(".") || filename == QLatin1String("..") ||
      filename.contains(QLatin1Char('/')) || filename.contains(QLatin1Char('\\')))
    throw std::invalid_argument("not a bare file name: " + filename.toStdString());
}

// Creates or truncates `path` and writes `bytes`; false on any failure.
bool writeWholeFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const qint64 size = static_cast<qint64>(bytes.size());
  return file.write(bytes.data(), size) == size && file.flush();
}

}  // namespace

// The old file goes only after the fetch has succeeded, so a failed fetch
// leaves it as it was. No window events are processed here.
void frmParser::downloadTRACK(const QString& mUrl, const QString& filename) {
  requireBareFileName(filename);
  inetTrack.Cancel();
  const Text page = inetTrack.OpenURL(mUrl.toStdU16String());
  const QString path = appFilePath(filename);
  if (fileExists(path) && !QFile::remove(path))
    throw std::runtime_error("cannot delete " + path.toStdString());
  if (!writeWholeFile(path, toAnsi(joinNonEmptyLines(page))))
    throw std::runtime_error("cannot write " + path.toStdString());
}

// The load runs on the document's own thread; meanwhile the window keeps
// handling its events. A handler run in between may replace the document, so
// the member is read afresh on every turn. A document that does not complete
// within parseTimeLimitMs is a failure.
void frmParser::Parse(const QString& sFile) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(parseTimeLimitMs);
  creatingDocument = std::make_unique<HtmlDocument>();
  loadedDocument = creatingDocument->createDocumentFromUrl(sFile.toStdString(), inetTrack.limits());
  while (loadedDocument->readyState() != u"complete") {
    QCoreApplication::processEvents();
    if (loadedDocument->waitUntilComplete(1ms)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      loadedDocument->cancel();
      throw DocumentError("the page did not load within " + std::to_string(parseTimeLimitMs) + " ms: " +
                          sFile.toStdString());
    }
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

// Never reports: an unwritable path leaves no file or a partial one.
void frmParser::saveFile(const QString& sFileName, const QString& sData) {
  writeWholeFile(sFileName, toAnsi((sData + QStringLiteral("\r\n")).toStdU16String()));
}

}  // namespace placewise
