#include "app/file_writes.hpp"

#include <QFileInfo>
#include <QSaveFile>

namespace placewise {
namespace {

// Why `file` could not be written, in plain words. The toolkit reports a
// full disk as a resource error, or as a short write with no error at all,
// and a file that cannot be made (the temporary one beside it) as an open
// error.
QString failureReason(const QSaveFile& file) {
  if (file.error() == QFileDevice::ResourceError || file.error() == QFileDevice::NoError)
    return QStringLiteral("the disk is full");
  if (file.error() == QFileDevice::OpenError)
    return QStringLiteral("the folder %1 cannot be written").arg(QFileInfo(file.fileName()).absolutePath());
  QString reason = file.errorString();
  if (!reason.isEmpty()) reason[0] = reason[0].toLower();
  return reason;
}

}  // namespace

QString writeWholeFile(const QString& path, const std::string& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return failureReason(file);
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
    return failureReason(file);
  if (!file.commit()) return failureReason(file);
  return {};
}

}  // namespace placewise
