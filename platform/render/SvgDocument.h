#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/math/MathTypes.h"

namespace gm {

class Texture2D;

// A vector picture (SVG) that renders to images at any pixel size, so interface art is drawn sharp at the
// size it has on the screen. Renders are kept per size and shared by everything that draws that size.
class SvgDocument {
 public:
  ~SvgDocument();
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;

  // Null (and an error line naming the cause) when the file cannot be read or is not valid SVG.
  static std::shared_ptr<SvgDocument> FromFile(const std::string& path);
  static std::shared_ptr<SvgDocument> FromText(const std::string& svg, const std::string& name = "svg");
  // FromFile, kept by path for the process (a bad file is reported once and stays null).
  static std::shared_ptr<SvgDocument> Shared(const std::string& path);

  // Size in pixels that the document asks for (its width and height or its view box); 0 when it gives none.
  Vector2 intrinsicSize() const { return size_; }
  const std::string& name() const { return name_; }

  // The picture fitted into width x height pixels (the document's aspect kept, centred); transparent
  // where it does not draw. Null for a size below 1 or above 4096, or when rendering fails.
  std::shared_ptr<Texture2D> Render(int width, int height);

 private:
  SvgDocument() = default;
  // Takes the parsed handle (or reports the error); null on failure.
  static std::shared_ptr<SvgDocument> Adopt(void* handle, void* error, const std::string& name);
  void* handle_ = nullptr;  // RsvgHandle
  Vector2 size_{0, 0};
  std::string name_;
  std::map<std::pair<int, int>, std::shared_ptr<Texture2D>> renders_;
};

}  // namespace gm
