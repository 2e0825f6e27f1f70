// Small services that ask the desktop something or hand something to it.
#pragma once

#include <QString>
#include <functional>

namespace placewise {

// True when the system reports a network connection (a non-loopback
// interface that is up and running with an address).
bool isConnected();

// The connection check for a server at `baseUrl`: a loopback host (a
// service on this machine) needs no network; any other host asks
// isConnected().
bool isConnectedTo(const QString& baseUrl);

// False for the empty path without touching the file system; true only for
// an ordinary, non-hidden file; false for folders and on any error.
bool fileExists(const QString& path);

// Hands the address to the desktop's default handler; the result is ignored.
void openInBrowser(const QString& url);

// Whatever the toolkit needs once per window before its load step.
void initCommonControls();

// Test seams: replace the connection probe (it then answers for every
// address, loopback included) or the browser opener; an empty function
// restores the real one.
void setConnectionProbe(std::function<bool()> probe);
void setBrowserOpener(std::function<void(const QString&)> opener);

}  // namespace placewise
