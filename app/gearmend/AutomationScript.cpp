#include "app/gearmend/AutomationScript.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace gearmend_app {

namespace {
bool ReadPoint(const gm::Json& v, float& x, float& y) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  x = v[0].get<float>();
  y = v[1].get<float>();
  return true;
}

std::string Where(size_t i) {
  return "step " + std::to_string(i + 1);
}
}  // namespace

std::optional<std::string> AutomationScript::Load(const std::string& path, AutomationScript& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read script '" + path + "'";
  std::stringstream text;
  text << in.rdbuf();
  gm::Json json = gm::Json::parse(text.str(), nullptr, false);
  if (json.is_discarded()) return "script '" + path + "' is not valid JSON";
  if (auto e = Parse(json, out)) return "script '" + path + "': " + *e;
  return std::nullopt;
}

std::optional<std::string> AutomationScript::Parse(const gm::Json& json, AutomationScript& out) {
  if (!json.is_array()) return std::string("expected a JSON array of steps");
  out.steps_.clear();
  for (size_t i = 0; i < json.size(); ++i) {
    const gm::Json& s = json[i];
    if (!s.is_object() || s.empty()) return Where(i) + ": expected an object";
    Step step{};
    if (s.contains("frames")) {
      if (!s["frames"].is_number_integer() || s["frames"].get<int64_t>() < 0)
        return Where(i) + ": \"frames\" must be a non-negative integer";
      step.kind = Step::Kind::Frames;
      step.amount = static_cast<double>(s["frames"].get<int64_t>());
    } else if (s.contains("seconds")) {
      if (!s["seconds"].is_number() || s["seconds"].get<double>() < 0)
        return Where(i) + ": \"seconds\" must be a non-negative number";
      step.kind = Step::Kind::Seconds;
      step.amount = s["seconds"].get<double>();
    } else if (s.contains("down") || s.contains("move")) {
      bool down = s.contains("down");
      step.kind = down ? Step::Kind::Down : Step::Kind::Move;
      if (!ReadPoint(s[down ? "down" : "move"], step.x, step.y))
        return Where(i) + ": expected [x, y] in screen pixels";
      step.hasPosition = true;
    } else if (s.contains("up")) {
      step.kind = Step::Kind::Up;
      if (!s["up"].is_null() && !(s["up"].is_boolean() && s["up"].get<bool>())) {
        if (!ReadPoint(s["up"], step.x, step.y)) return Where(i) + ": \"up\" takes [x, y], true or null";
        step.hasPosition = true;
      }
    } else if (s.contains("click")) {
      if (!s["click"].is_string() || s["click"].get<std::string>().empty())
        return Where(i) + ": \"click\" takes the name of an interface element";
      step.kind = Step::Kind::Click;
      step.name = s["click"].get<std::string>();
    } else if (s.contains("wait")) {
      step.kind = Step::Kind::Wait;
      step.condition = s["wait"];
      if (!step.condition.is_object() || step.condition.empty())
        return Where(i) + ": \"wait\" takes a condition object";
      if (s.contains("timeout")) {
        if (!s["timeout"].is_number() || s["timeout"].get<double>() <= 0)
          return Where(i) + ": \"timeout\" must be a positive number of seconds";
        step.timeout = s["timeout"].get<double>();
      }
    } else {
      return Where(i) + ": unknown step " + s.begin().key();
    }
    out.steps_.push_back(std::move(step));
  }
  return std::nullopt;
}

std::optional<std::string> AutomationScript::Run(const Hooks& h) const {
  for (size_t i = 0; i < steps_.size(); ++i) {
    const Step& s = steps_[i];
    switch (s.kind) {
      case Step::Kind::Frames:
        for (int64_t f = 0; f < static_cast<int64_t>(s.amount); ++f) h.step();
        break;
      case Step::Kind::Seconds: {
        auto frames = static_cast<int64_t>(std::ceil(s.amount / h.frameSeconds() - 1e-9));
        for (int64_t f = 0; f < frames; ++f) h.step();
        break;
      }
      case Step::Kind::Down:
        h.down(s.x, s.y);
        break;
      case Step::Kind::Move:
        h.move(s.x, s.y);
        break;
      case Step::Kind::Up:
        h.up(s.hasPosition ? std::optional<std::pair<float, float>>({s.x, s.y}) : std::nullopt);
        break;
      case Step::Kind::Click:
        if (!h.click || !h.click(s.name))
          return Where(i) + ": no active interface element named '" + s.name + "'";
        break;
      case Step::Kind::Wait: {
        double waited = 0;
        for (;;) {
          bool met = false;
          if (auto e = h.evaluate(s.condition, met)) return Where(i) + ": " + *e;
          if (met) break;
          if (waited >= s.timeout - 1e-9)
            return Where(i) + ": timed out after " + std::to_string(s.timeout) + " s waiting for " +
                   s.condition.dump();
          h.step();
          waited += h.frameSeconds();
        }
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace gearmend_app
