/*
 * Turns a rim id into a complete set of design values. The first ten ids copy a row of a constant
 * table unchanged. Other ids, negative ones included, start from a row picked by remainder and
 * then alter it with random draws seeded from the id.
 */
#include "content/WheelDesign.h"

#include <algorithm>
#include <array>

#include "content/SeededRandom.h"

namespace gm::content {

namespace {
using P = WheelDesign::Pattern;
// Rows are filled by position, so a field added or moved here has to move in each row too.
struct Entry {
  P pattern;
  int spokes;
  float width, twist, split, ratio, dish;
  int screws;
  Color color;
  float metallic, smoothness;
};
// A steel-look five-spoke to start with, then designs that each differ in pattern, count and finish.
constexpr std::array<Entry, 10> kDesigns = {{
    {P::Straight, 5, 0.06f, 0, 0, 0.64f, 0.03f, 5, {0.62f, 0.63f, 0.65f, 1}, 0.6f, 0.45f},
    {P::Split, 5, 0.028f, 0, 7, 0.68f, 0.05f, 5, {0.85f, 0.86f, 0.88f, 1}, 1.0f, 0.85f},
    {P::Twisted, 7, 0.04f, 24, 0, 0.7f, 0.04f, 5, {0.12f, 0.12f, 0.13f, 1}, 0.5f, 0.6f},
    {P::Lattice, 10, 0.022f, 18, 0, 0.7f, 0.06f, 6, {0.78f, 0.62f, 0.25f, 1}, 1.0f, 0.8f},
    {P::Straight, 6, 0.045f, 0, 0, 0.72f, 0.07f, 6, {0.25f, 0.27f, 0.3f, 1}, 0.85f, 0.7f},
    {P::Turbine, 16, 0.02f, 35, 0, 0.66f, 0.035f, 5, {0.9f, 0.9f, 0.9f, 1}, 0.7f, 0.75f},
    {P::Split, 6, 0.024f, 10, 5, 0.74f, 0.08f, 6, {0.7f, 0.1f, 0.08f, 1}, 0.6f, 0.7f},
    {P::Straight, 10, 0.022f, 0, 0, 0.7f, 0.05f, 5, {0.95f, 0.95f, 0.97f, 1}, 1.0f, 0.9f},
    {P::Twisted, 5, 0.05f, -30, 0, 0.72f, 0.06f, 5, {0.3f, 0.45f, 0.75f, 1}, 0.8f, 0.7f},
    {P::Lattice, 8, 0.026f, 28, 0, 0.68f, 0.045f, 6, {0.55f, 0.56f, 0.58f, 1}, 0.9f, 0.6f},
}};
}  // namespace

WheelDesign WheelDesign::For(int id) {
  WheelDesign d;
  d.id = id;
  // Wraps round the table: ids 13 and -3 both start from row 3, the ten-spoke lattice.
  const Entry& e = kDesigns[static_cast<size_t>((id < 0 ? -id : id) % static_cast<int>(kDesigns.size()))];
  d.pattern = e.pattern;
  d.spokes = e.spokes;
  d.spokeWidth = e.width;
  d.twist = e.twist;
  d.split = e.split;
  d.rimRatio = e.ratio;
  d.dish = e.dish;
  d.screws = e.screws;
  d.color = e.color;
  d.metallic = e.metallic;
  d.smoothness = e.smoothness;
  if (id >= 0 && id < static_cast<int>(kDesigns.size())) return d;
  // Beyond the table: the same patterns with other counts, twists and finishes.
  SeededRandom r(SeededRandom::Mix(static_cast<uint64_t>(static_cast<int64_t>(id)), 0x57EE1ull));
  // The floor of 4 matters for the five-spoke rows, where a draw of -2 would leave 3. Pattern,
  // spoke width, split and dish stay as in the row.
  d.spokes = std::max(4, d.spokes + r.Range(-2, 4));
  d.twist += r.Range(-12.0f, 12.0f);
  // Keeps the tyre wall from getting too thin or too tall: 0.74 + 0.04 ends at 0.75, not 0.78.
  d.rimRatio = std::min(0.75f, std::max(0.62f, d.rimRatio + r.Range(-0.04f, 0.04f)));
  d.color = Color(r.Range(0.1f, 0.95f), r.Range(0.1f, 0.95f), r.Range(0.1f, 0.95f), 1);
  d.metallic = r.Range(0.4f, 1.0f);
  d.smoothness = r.Range(0.4f, 0.9f);
  d.screws = r.Value() < 0.5f ? 5 : 6;
  return d;
}

}  // namespace gm::content
