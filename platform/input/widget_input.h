// What the backends do with the player's input beyond the engine's pointer table: the wheel
// scrolls the list under the pointer, and typed text goes to the focused input field. Shared by
// the window and the browser page; tests drive it directly.
#pragma once

#include <string_view>

namespace platform {
class GameObject;
class InputField;
class Scene;
class ScrollView;
}  // namespace platform

namespace platform {

// The innermost active scroll view whose (unclipped) rectangle holds the canvas point.
ScrollView* ScrollViewAt(Scene& scene, float x, float y);
// The focused input field that is active in the hierarchy, or nullptr.
InputField* FocusedField(Scene& scene);
// A press at `hit` (the engine's hit test): every input field other than the one pressed loses
// the focus (the pressed one gains it when the click completes).
void DropFocusExcept(Scene& scene, const GameObject* hit);
// Typing into a field: appends text (up to kMaxFieldLength bytes), Backspace removes the last
// character (a whole UTF-8 sequence).
inline constexpr std::size_t kMaxFieldLength = 64;
void TypeInto(InputField& field, std::string_view text);
void BackspaceIn(InputField& field);

}  // namespace platform
