// PlayMoves: what a player does with a finger, as sequences of button presses on the real scene:
// tap the product, buy a tool or hire a cook through their panels, cook a dish through the
// recipe book and the station, fill the order, go bankrupt and spend restart points. Buttons that
// the player could not press (hidden by the tutorial, a locked dish, a disabled amount) do
// nothing here either. The bots of `tapkitchen simulate` and the soak test share them.
//
//   PlayMoves moves(table);          // table: the engine and a way to run frames
//   moves.TapProduct();
//   int cooked = moves.CookLargest(3);
#pragma once

#include <optional>
#include <string_view>

namespace platform {
class Engine;
class Scene;
}
namespace game {
struct KitchenState;
}

namespace app {

// What the moves play on: the engine of the running game, its kitchen state, and frames of 1/60 s.
class PlayTable {
 public:
  virtual ~PlayTable() = default;
  virtual platform::Engine& engine() = 0;
  virtual game::KitchenState& state() = 0;
  virtual void Frames(int n) = 0;
};

class PlayMoves {
 public:
  explicit PlayMoves(PlayTable& table) : table_(table) {}

  bool TapProduct();
  // Presses the button at a scene path; false when there is none or it cannot be pressed.
  bool Click(std::string_view path);
  // Opens the tools (panel 0) or cooks (panel 1) list, presses the buy button of row `row`,
  // closes the list. True when the press landed (the purchase itself may still be refused for
  // money).
  bool BuyWeapon(int row) { return BuyInList(0, row); }
  bool HireHelper(int row) { return BuyInList(1, row); }
  // Opens the recipe book on the page of `dish`, picks the dish, lets the station refresh for a
  // frame, presses the largest amount button that is enabled and goes back to the main screen.
  // Returns the portions cooked (0 when the dish is locked or nothing can be cooked).
  int CookLargest(int dish);
  // Opens the orders and presses the order button; true when it could be pressed.
  bool PressOrder();
  // The bankruptcy screen: bankrupt button, then OK. The scene reloads at the end of the next
  // frame, which this runs.
  bool GoBankrupt();
  // Closes the panel of what the cooks collected while the game was closed, which covers the
  // product when a start shows it; false when it is not shown.
  bool CloseOfflinePanel();
  // Presses the plus button of restart upgrade `k` on the bankruptcy screen, `times` times.
  bool SpendRestartPoints(int k, int times);

 private:
  bool BuyInList(int list, int row);
  platform::Scene& scene();
  bool ClickField(std::string_view component, std::string_view field, std::size_t index);

  PlayTable& table_;
};

}  // namespace app
