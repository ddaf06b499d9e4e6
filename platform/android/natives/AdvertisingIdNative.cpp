/*
 * Answers requests for an advertising identifier that is kept in a file across runs. A request
 * passes through a timer and then the natives' thread, where the file is read or created and the
 * listener is called. The settings and the run number are captured when the request arrives, so
 * later settings changes do not affect an answer that is already under way.
 */
#include "platform/android/natives/AdvertisingIdNative.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "platform/android/JavaClass.h"
#include "platform/android/JavaProxy.h"
#include "platform/android/NativeSettings.h"
#include "platform/android/NativeThread.h"
#include "platform/android/NativeTimers.h"
#include "platform/core/Console.h"
#include "platform/files/AppFolders.h"
#include "platform/files/FileWriter.h"

namespace gm::android {

namespace {
std::mutex fileMutex;

std::string NewId() {
  std::random_device rd;
  unsigned char b[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t r = rd();
    std::memcpy(b + i, &r, 4);
  }
  // Keeps the low four bits and forces the high four to 4: 0xAB becomes 0x4B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  // Forces the top two bits to binary 10: 0xFF becomes 0xBF.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant
  // 32 hex digits, 4 dashes and the terminating zero make 37.
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return text;
}
}  // namespace

// Accepts lower-case hex only, as NewId prints it; an identifier with upper-case digits is refused
// and gets replaced.
bool AdvertisingIdNative::IsWellFormed(const std::string& id) {
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = id[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string AdvertisingIdNative::ReadOrCreate(std::string& why) {
  // Held over both the read and the write, so two callers cannot each create a different
  // identifier.
  std::lock_guard lock(fileMutex);
  const auto path = AppFolders::Persistent() / FileName;
  {
    std::ifstream in(path, std::ios::binary);
    std::string id;
    if (in && std::getline(in, id) && IsWellFormed(id)) return id;
    // A missing or empty file leaves the stream failed, so the warning is kept for a line that was
    // read but refused.
    if (in) Console::Warning("Advertising id: the stored identifier is damaged; a new one is made");
  }
  std::string id = NewId();
  const std::string line = id + "\n";
  if (int err = FileWriter::WriteAtomically(path, line.data(), line.size())) {
    // The new identifier is given up here, so the next call tries again with another one.
    why = std::string("cannot keep the advertising identifier: ") + std::strerror(err);
    return {};
  }
  return id;
}

void AdvertisingIdNative::Register() {
  JavaClass::Define(ClassName, "fetchAdvertisingIdInfo", [](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<std::shared_ptr<JavaProxy>>(args, why)) return JavaResult::Fail(why);
    auto listener = std::get<std::shared_ptr<JavaProxy>>(args[0]);
    const auto settings = NativeSettings::Current().advertisingId;
    if (!settings.answer) return JavaResult::Ok();  // the device never answers
    const uint64_t run = NativeTimers::Run();
    NativeTimers::After(AnswerSeconds, [listener, settings, run] {
      NativeThread::Post([listener, settings, run] {
        // The engine run may have ended during the delay or while this waited in the queue.
        if (run != NativeTimers::Run()) return;
        std::string error;
        std::string id = ReadOrCreate(error);
        listener->Invoke("AdvertisingIdInfoReceived", {settings.limitTracking, id, error});
      });
    });
    return JavaResult::Ok();
  });
}

}  // namespace gm::android
