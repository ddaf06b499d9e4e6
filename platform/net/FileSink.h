#pragma once
#include <utility>

#include "platform/files/FileWriter.h"
#include "platform/net/HttpBodySink.h"

namespace gm {

// Streams a body into a file. Finish closes it; the owner then publishes (renames) or discards the file.
class FileSink : public HttpBodySink {
 public:
  explicit FileSink(FileWriter writer) : writer_(std::move(writer)) {}
  int Write(const char* data, size_t size) override { return writer_.Write(data, size); }
  int Finish() override { return writer_.Close(); }
  FileWriter& writer() { return writer_; }

 private:
  FileWriter writer_;
};

}  // namespace gm
