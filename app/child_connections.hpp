// Connections from an object's own children to the object itself, cut
// before the children go. A QWidget deletes its children in ~QWidget, after
// the derived class's destructor has run; a child that signals on its way
// out (a list's model resetting, a view's current row moving) would
// otherwise call a handler of a window that is already gone.
#pragma once

#include <QObject>

namespace placewise {

// Cuts every connection from a descendant of `receiver` to `receiver`,
// handlers run through a context object included. Called first in the
// destructor of a class that connects its children to itself.
void cutChildConnections(QObject* receiver);

}  // namespace placewise
