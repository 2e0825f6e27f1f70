// The file dialogs of the program's windows. They never read a file's
// contents: the toolkit's own dialog guesses each listed file's type by
// reading its first bytes, and closing that read drops every lock the
// process holds on the file, which is how a record file in the folder shown
// loses the locks its open connections rely on. Types come from names alone,
// and the desktop's own dialog, which may do the same in this process, is
// not used.
#pragma once

#include <QString>

QT_FORWARD_DECLARE_CLASS(QWidget)

namespace placewise {

// The chosen file's path; empty when the user cancelled.
QString askOpenFileName(QWidget* parent, const QString& title, const QString& filter);
QString askSaveFileName(QWidget* parent, const QString& title, const QString& suggested, const QString& filter);

}  // namespace placewise
