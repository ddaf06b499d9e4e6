#include "platform/text/FontCoverage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>

#include "platform/core/Console.h"

namespace gm {

namespace {

struct Faces {
  std::mutex mutex;
  FT_Library library = nullptr;
  bool started = false;
  std::map<std::string, FT_Face> faces;  // null: the file failed to load
};

Faces& F() {
  // Kept to the end of the process: faces are shared by every engine run.
  static Faces* faces = new Faces();
  return *faces;
}

}  // namespace

bool FontCoverage::HasCharacter(const std::string& fontPath, char32_t codePoint) {
  Faces& f = F();
  std::lock_guard lock(f.mutex);
  if (!f.started) {
    f.started = true;
    if (FT_Init_FreeType(&f.library) != 0) {
      f.library = nullptr;
      Console::Error("text: FreeType does not start");
    }
  }
  if (!f.library) return false;
  auto it = f.faces.find(fontPath);
  if (it == f.faces.end()) {
    FT_Face face = nullptr;
    if (FT_New_Face(f.library, fontPath.c_str(), 0, &face) != 0) {
      face = nullptr;
      Console::Error("text: cannot read the font " + fontPath);
    }
    it = f.faces.emplace(fontPath, face).first;
  }
  return it->second && FT_Get_Char_Index(it->second, static_cast<FT_ULong>(codePoint)) != 0;
}

}  // namespace gm
