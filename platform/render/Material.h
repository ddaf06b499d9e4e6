/*
 * Stores what a surface should look like as plain data: a shader name, separate name-keyed maps
 * for floats, colours and textures, and sets of keywords and tags. Setters add or overwrite
 * entries without checking them against the shader, and changing the shader leaves them all in
 * place. Readers supply a fallback for names that were never set.
 */
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/Asset.h"
#include "platform/math/MathTypes.h"

namespace gm {

class Texture;

// A shader by name with float, colour and texture properties, keywords, a render queue and tags.
// Properties are looked up by name ("_Color", "_Glossiness", "_Metallic", ...).
class Material : public Asset {
 public:
  explicit Material(std::string shader = "Standard") : shader_(std::move(shader)) {}

  const std::string& shader() const { return shader_; }
  void SetShader(std::string shader) { shader_ = std::move(shader); }

  // Each kind has its own map, so one name can hold a float and a colour at once.
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  float GetFloat(const std::string& name, float fallback = 0) const;
  void SetColor(const std::string& name, const Color& value) { colors_[name] = value; }
  Color GetColor(const std::string& name, const Color& fallback = Color::White()) const;
  // A null texture is stored as well: HasProperty is then true while GetTexture returns null.
  void SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    textures_[name] = std::move(texture);
  }
  std::shared_ptr<Texture> GetTexture(const std::string& name) const;
  bool HasProperty(const std::string& name) const;

  // The main colour ("_Color").
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }

  // Keywords form a set, so enabling one twice still takes a single disable to remove it.
  void EnableKeyword(const std::string& k) { keywords_.insert(k); }
  void DisableKeyword(const std::string& k) { keywords_.erase(k); }
  bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) > 0; }
  const std::set<std::string>& keywords() const { return keywords_; }

  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }
  void SetOverrideTag(const std::string& tag, const std::string& value) { tags_[tag] = value; }
  std::string GetTag(const std::string& tag, const std::string& fallback = "") const;

  // An independent copy (per-object material instances).
  std::shared_ptr<Material> Clone() const;

  // A live view, sorted by name: later setter calls show through it, and it must not outlive the
  // material.
  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Color>& colors() const { return colors_; }

  // New materials start in this queue; SetRenderQueue takes other numbers too.
  static constexpr int kGeometryQueue = 2000;
  static constexpr int kTransparentQueue = 3000;

 private:
  std::string shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::set<std::string> keywords_;
  std::map<std::string, std::string> tags_;
  int renderQueue_ = kGeometryQueue;
};

}  // namespace gm
