// Cuts the connections from an object's children to the object itself.
#include "app/child_connections.hpp"

namespace placewise {

void cutChildConnections(QObject* receiver) {
  for (QObject* child : receiver->findChildren<QObject*>()) QObject::disconnect(child, nullptr, receiver, nullptr);
}

}  // namespace placewise
