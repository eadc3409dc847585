#pragma once
// A pool of one thread: what is started on it runs one at a time, in the order started.
#include <QThreadPool>

namespace tarvene {

class SerialPool : public QThreadPool {
 public:
  SerialPool() { setMaxThreadCount(1); }
};

}  // namespace tarvene
