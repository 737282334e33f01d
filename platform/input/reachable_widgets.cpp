/*
 * Lists the buttons and texts a player can get at, by walking the active tree and asking the
 * engine's hit test about each candidate. A first pass numbers the objects in tree order, and a
 * second narrows a clip rectangle on the way down and collects widgets, using those numbers to
 * tell whether a label is covered. The result is sorted into reading order and can be written as
 * JSON. A press comes back as a path, which is resolved afresh against the current scene.
 */
#include "platform/input/reachable_widgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/paint/paint_recorder.h"

namespace platform {

namespace {

// Keeps the labels a widget records and nothing else.
class LabelRecorder final : public paint::PaintRecorder {
 public:
  std::vector<std::string> labels;
  void Fill(const Rect&, Colour, float) override {}
  void Outline(const Rect&, Colour, float) override {}
  using PaintRecorder::Label;
  void Label(const std::string& text, float, bool, TextAlign, Colour, const Rect&,
             const std::string&, float) override {
    if (!text.empty()) labels.push_back(text);
  }
  void Picture(const std::string&, const std::string&, Colour, const Rect&) override {}
  bool HasText() const override { return true; }
  // An estimate that needs no font: half the pixel size per byte, so 4 bytes at 20 px measure 40.
  float TextWidth(const std::string& text, bool, int px) override {
    return static_cast<float>(text.size()) * static_cast<float>(px) * 0.5f;
  }
};

std::vector<std::string> OwnLabels(const GameObject& obj) {
  LabelRecorder rec;
  const paint::PaintFrame frame{obj.WorldRect(), 1, false,
                               {0, 0, kCanvasWidth, obj.scene().canvas_height()}};
  for (const auto& c : obj.components()) c->Paint(rec, frame);
  // The move is needed because a member of a local is not moved implicitly on return; without it
  // the labels would be copied.
  return std::move(rec.labels);
}

// Joins the labels of the object and its active descendants with spaces, parents first. An
// inactive object hides its whole subtree.
void SubtreeLabels(const GameObject& obj, std::string& out) {
  if (!obj.activeSelf()) return;
  for (const std::string& l : OwnLabels(obj)) {
    if (!out.empty()) out += ' ';
    out += l;
  }
  for (const auto& child : obj.children()) SubtreeLabels(*child, out);
}

// "SettingsButton" -> "Settings": a name for a button that draws no label, or only a sign.
std::string NameOf(const std::string& object_name) {
  std::string n = object_name;
  // The size check keeps an object called just "Button" from ending up with an empty name.
  if (n.size() > 6 && n.ends_with("Button")) n.resize(n.size() - 6);
  std::string out;
  for (std::size_t i = 0; i < n.size(); ++i) {
    char c = n[i];
    // A space goes before the first digit of a run only: "MenuDish12Button" is cut to "MenuDish12"
    // and becomes "Menu Dish 12".
    if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !std::isdigit(static_cast<unsigned char>(n[i - 1])))) out += ' ';
    else if (i > 0 && std::isupper(static_cast<unsigned char>(c))) out += ' ';
    out += c;
  }
  return out;
}

// A caption that is one sign ("✕", "+") names nothing a screen reader could say well.
bool OneSign(const std::string& label) {
  int points = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so the three bytes of "✕"
  // count as one. An empty label gives 0, which also keeps label[0] from being read below.
  for (unsigned char c : label) points += (c & 0xC0) != 0x80;
  return points == 1 && !std::isalnum(static_cast<unsigned char>(label[0]));
}

bool Takes(const GameObject& obj, bool (Component::*what)() const) {
  for (const auto& c : obj.components())
    if (((*c).*what)()) return true;
  return false;
}

bool IsSelfOrDescendant(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that do not meet get a zero size instead of a negative one: spans 0 to 100 and 150
  // to 200 give x0 = 150, x1 = 100 and width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

struct Walk {
  Engine& engine;
  const std::vector<std::string>& news;
  std::unordered_map<const GameObject*, int> order;
  std::vector<ReachableWidget> out;

  // Numbers active objects parent first, siblings in order, so a larger number means later in the
  // tree. It has to run before Visit, which compares these numbers.
  void Number(const GameObject& o) {
    if (!o.activeSelf()) return;
    order.emplace(&o, static_cast<int>(order.size()));
    for (const auto& c : o.children()) Number(*c);
  }

  bool IsNews(const std::string& path) const {
    for (const std::string& n : news)
      if (path == n || (path.starts_with(n) && path.size() > n.size() && path[n.size()] == '/')) return true;
    return false;
  }

  // What a tap at the middle of the visible part of `r` hits.
  GameObject* HitAt(const Rect& r) { return engine.HitTest(r.cx(), r.cy()); }

  // `clip` is what the clipping ancestors leave visible. It is passed by value, so narrowing it
  // for the children does not affect siblings.
  void Visit(GameObject& o, Rect clip) {
    if (!o.activeSelf()) return;
    Rect world = o.WorldRect();
    Rect seen = Intersect(world, clip);
    bool visible = seen.w > 0 && seen.h > 0;
    if (visible && Takes(o, &Component::HandlesClick)) {
      // The hit may be a child of the button, such as its caption. When something else is hit, the
      // button is left out, and its children are skipped as well.
      if (IsSelfOrDescendant(HitAt(seen), &o)) {
        ReachableWidget w;
        w.kind = ReachableWidget::kButton;
        w.path = o.Path();
        SubtreeLabels(o, w.label);
        if (w.label.empty() || OneSign(w.label)) w.label = NameOf(o.name());
        w.rect = seen;
        // Only the button's own components are asked; a greying ancestor does not change this
        // flag.
        w.enabled = !Takes(o, &Component::GreysSubtree);
        w.news = IsNews(w.path);
        out.push_back(std::move(w));
      }
      return;  // its labels are its name
    }
    if (visible) {
      std::vector<std::string> labels = OwnLabels(o);
      if (!labels.empty()) {
        GameObject* top = HitAt(seen);
        // Covered means the hit object comes later in the tree and does not contain this one. A
        // label inside a hit parent therefore stays listed, as does one where nothing is hit,
        // while a hit on the label's own child counts as cover.
        bool covered = top && !IsSelfOrDescendant(&o, top) && order[top] > order[&o];
        if (!covered) {
          std::string path = o.Path();
          for (std::string& l : labels) {
            ReachableWidget w;
            w.path = path;
            w.label = std::move(l);
            w.rect = seen;
            w.news = IsNews(path);
            out.push_back(std::move(w));
          }
        }
      }
    }
    // Objects that do not clip pass the clip on unchanged, so children lying outside their parent,
    // or under one with no size, are still visited.
    if (o.clips_children) clip = Intersect(clip, world);
    if (clip.w <= 0 || clip.h <= 0) return;
    for (const auto& child : o.children()) Visit(*child, clip);
  }
};

}  // namespace

std::vector<ReachableWidget> ListReachable(Engine& engine, const std::vector<std::string>& news) {
  Scene* scene = engine.scene();
  if (!scene) return {};
  Walk walk{engine, news, {}, {}};
  walk.Number(scene->root());
  walk.Visit(scene->root(), {0, 0, kCanvasWidth, scene->canvas_height()});
  // Screen order: rows a few units apart read top to bottom, each row left to right.
  auto row = [](const ReachableWidget& w) { return static_cast<int>(std::floor(w.rect.y / 12)); };
  // Rows are bands of 12 units: y = 25 and y = 35 both fall in row 2 and are ordered by x, while y
  // = 36 starts row 3. The stable sort keeps several labels of one object, which share a
  // rectangle, in the order they were drawn.
  std::stable_sort(walk.out.begin(), walk.out.end(), [&](const auto& a, const auto& b) {
    int ra = row(a), rb = row(b);
    return ra != rb ? ra < rb : a.rect.x < b.rect.x;
  });
  return std::move(walk.out);
}

std::string ReachableJson(const std::vector<ReachableWidget>& widgets) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ReachableWidget& w : widgets)
    list.push_back({{"k", w.kind == ReachableWidget::kButton ? "b" : "t"}, {"p", w.path},
                    {"l", w.label}, {"x", w.rect.x}, {"y", w.rect.y}, {"w", w.rect.w},
                    {"h", w.rect.h}, {"e", w.enabled ? 1 : 0}, {"n", w.news ? 1 : 0}});
  // Invalid UTF-8 in a label is written as the replacement character; the default handler would
  // throw and lose the whole list.
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The path may come from an older list, so existence and activity are checked again here, and the
// engine's tap decides the result.
bool PressReachable(Engine& engine, const std::string& path) {
  Scene* scene = engine.scene();
  GameObject* obj = scene ? scene->Find(path) : nullptr;
  if (!obj || !obj->activeInHierarchy()) return false;
  return engine.Tap(*obj);
}

}  // namespace platform
