// ReachableWidgets: what a screen reader or a keyboard can reach of the scene as it stands, in
// screen order (top to bottom, then left to right): the objects that take clicks and that a tap at
// their centre would reach, named by the labels they draw (or, drawing none or only a sign such
// as "✕", by their object's name), and the labels no later object covers. It reads the widgets through their own drawing
// (Component::Paint into a recorder that keeps only the labels), so it knows no widget kind; the
// page mirrors the list in its document (site/tapkitchen-widgets.js).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/rect_transform.h"

namespace platform {

class Engine;

struct ReachableWidget {
  enum Kind { kButton, kText } kind = kText;
  std::string path;   // the object's scene path (a button is pressed by it)
  std::string label;  // a button's caption, or the text
  Rect rect;          // canvas units
  bool enabled = true;  // a button that greys itself takes no clicks
  bool news = false;    // under one of the objects whose texts are news (a level-up banner)
};

// `news`: scene paths whose labels are news to be spoken as they appear.
std::vector<ReachableWidget> ListReachable(Engine& engine, const std::vector<std::string>& news);

// The list as JSON: [{"k":"b"|"t","p":path,"l":label,"x","y","w","h","e":0|1,"n":0|1}, ...].
std::string ReachableJson(const std::vector<ReachableWidget>& widgets);

// A press of the button at `path` as a tap at its centre would make it; false when it is gone or
// a tap there would not reach it.
bool PressReachable(Engine& engine, const std::string& path);

}  // namespace platform
