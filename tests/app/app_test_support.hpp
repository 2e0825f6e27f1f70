// Shared helpers for the window tests: files in a temporary application
// folder and the desktop seams put back after each test.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>
#include <string>

#include "app/desktop_services.hpp"
#include "app/program_end.hpp"

namespace placewise::testing {

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Restores the real probes and the real program end when a test is done.
struct SeamReset {
  ~SeamReset() {
    setConnectionProbe({});
    setBrowserOpener({});
    setProgramEnder({});
  }
};

}  // namespace placewise::testing
