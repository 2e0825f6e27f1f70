// File dialogs whose icons and types come from file names only.
#include "app/file_dialogs.hpp"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>

namespace placewise {
namespace {

// Gives every listed file its icon and type description from the file name's extension alone, so
// no file's contents are read; folders keep the toolkit's usual answers.
class NameOnlyIconProvider : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;

  QIcon icon(const QFileInfo& info) const override {
    if (info.isDir()) return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
    const QMimeType type = mimeTypeOf(info);
    // Falls back from the type's own theme icon to its generic one, then to the plain file icon.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(),
                                                              QFileIconProvider::icon(QAbstractFileIconProvider::File)));
  }

  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QFileIconProvider::type(info);
    return mimeTypeOf(info).comment();
  }

 private:
  static QMimeType mimeTypeOf(const QFileInfo& info) {
    // Matching by extension only on the bare name; an unknown extension yields the database's
    // default type.
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  }
};

QString ask(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
            QFileDialog::AcceptMode mode) {
  // One static provider serves every dialog and outlives each, since the dialog only keeps a
  // pointer to it.
  static NameOnlyIconProvider iconProvider;
  QFileDialog dialog(parent, title, suggested, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&iconProvider);
  dialog.setAcceptMode(mode);
  // Opening requires an existing file; saving accepts any name, including a new one.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Cancelling, or accepting with nothing selected, gives the empty string the header promises.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QString askOpenFileName(QWidget* parent, const QString& title, const QString& filter) {
  return ask(parent, title, {}, filter, QFileDialog::AcceptOpen);
}

QString askSaveFileName(QWidget* parent, const QString& title, const QString& suggested, const QString& filter) {
  return ask(parent, title, suggested, filter, QFileDialog::AcceptSave);
}

}  // namespace placewise
